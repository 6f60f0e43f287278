/*
 * Maps player states to checkable actions and lets show() check those of one state and uncheck the
 * others.
 */
#include "playbackgroup.h"

#include <QAction>
#include <QSignalBlocker>

namespace KV {

void PlaybackGroup::add(int state, QAction* action)
{
    if (action)
        m_entries.append({state, action});
}

void PlaybackGroup::show(int state)
{
    for (const Entry& entry : qAsConst(m_entries)) {
        if (!entry.action)
            continue;
        const QSignalBlocker quiet(entry.action.data());
        entry.action->setChecked(entry.state == state);
    }
}

bool PlaybackGroup::isShown(int state) const
{
    for (const Entry& entry : m_entries) {
        if (entry.state == state && entry.action)
            return entry.action->isChecked();
    }
    // Also reached when the state's action has been destroyed, since its QPointer is then null.
    return true;
}

} // namespace KV
