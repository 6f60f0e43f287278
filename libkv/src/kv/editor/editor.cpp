/*
 * Gives editors their default behaviour: activation only records a flag, and the optional hooks do
 * nothing until overridden.
 */
#include "editor.h"

#include "kv/core/interface.h"

namespace KV {

Editor::Editor() : m_interface(Interface::instance()) {}

void Editor::activate()
{
    m_active = true;
}

void Editor::deactivate()
{
    m_active = false;
}

void Editor::reconfig() {}

void Editor::createControls() {}

void Editor::projectSwitched(Project*) {}

void Editor::engineSwitched(bool) {}

} // namespace KV
