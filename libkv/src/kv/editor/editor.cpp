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

bool Editor::makeControls()
{
    if (!m_controlsWaiting)
        return false;
    m_controlsWaiting = false;
    createControls();
    if (m_interface)
        m_interface->controlsMade(*this);
    return true;
}

void Editor::createControls() {}

void Editor::projectSwitched(Project*) {}

void Editor::engineSwitched(bool) {}

} // namespace KV
