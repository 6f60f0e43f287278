/*
 * Supplies the recording side of the test emulator, its simulated breakpoint hits and the tree
 * views handed out by the test interface.
 */
#include "debugger/sessionfakes.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/widgets/control.h"

#include <QTreeView>

#include <algorithm>

namespace DebugTest {

bool Emulator::addBreakpoint(Breakpoint* breakpoint)
{
    if (!accepts) {
        breakpoint->ignore();
        return false;
    }
    armed.push_back(breakpoint);
    return true;
}

bool Emulator::removeBreakpoint(Breakpoint* breakpoint)
{
    // Called before the records change, so a test sees the moment of disarming itself.
    if (onDisarm)
        onDisarm(breakpoint);
    disarmed.push_back(breakpoint);
    armed.erase(std::remove(armed.begin(), armed.end(), breakpoint), armed.end());
    return true;
}

void Emulator::stepFrame()
{
    // The count is raised before it is compared, so it is at least 1 and a breakAt of 0 never
    // matches in a test's short run.
    if (++steps == breakAt)
        emit interrupted(true);
}

ParentProject::ParentProject()
    : KV::ParentProject(QString(), *KV::FileSystemArchive::instance())
{
}

QWidget* Interface::control(const QString&, const KV::Control& declaration)
{
    // Other kinds of control get a null pointer. The tree views stay owned by the vector and are
    // deleted with the interface.
    if (declaration.type != KV::Control::TreeView)
        return nullptr;
    controls.push_back(std::make_unique<QTreeView>());
    return controls.back().get();
}

} // namespace DebugTest
