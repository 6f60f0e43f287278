/*
 * Gives side-panel editors default hooks that do nothing, apart from activate() and deactivate(),
 * which keep the m_active flag, and contentsChanged(), which emits modified().
 */
#include "extraeditor.h"

#include "kv/core/interface.h"

namespace KV {

ExtraEditor::ExtraEditor() : m_interface(Interface::instance()) {}

void ExtraEditor::projectSwitched(Project*) {}

void ExtraEditor::engineSwitched(bool) {}

void ExtraEditor::activate()
{
    m_active = true;
}

void ExtraEditor::deactivate()
{
    m_active = false;
}

void ExtraEditor::reconfig() {}

void ExtraEditor::createControls() {}

void ExtraEditor::retranslate() {}

void ExtraEditor::contentsChanged()
{
    emit modified();
}

} // namespace KV
