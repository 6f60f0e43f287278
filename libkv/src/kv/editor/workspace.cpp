/*
 * Tracks whether the workspace is active and gives the optional hooks empty defaults.
 */
#include "workspace.h"

namespace KV {

Workspace::Workspace() = default;

void Workspace::engineSwitched(bool) {}

void Workspace::activate()
{
    m_active = true;
}

void Workspace::deactivate()
{
    m_active = false;
}

void Workspace::statusClicked() {}

} // namespace KV
