#pragma once

#include "kv/kvglobal.h"

#include <QPointer>
#include <QVector>

class QAction;

namespace KV {

// The checkable play, pause and stop actions of a player (and its other ways of playing,
// such as a loop): exactly the action of the state the player is in is checked. The owner
// shows the player's state after every command and whenever the player changes by itself,
// so a second click on the checked action checks it again, and a command the player does
// not carry out (pausing what does not play) leaves the action of its state checked.
class KV_EXPORT PlaybackGroup
{
public:
    // A null action is left out; a state may have no action.
    void add(int state, QAction* action);
    // Checks the action of `state` and unchecks the others without emitting their
    // toggles: showing a state runs no command.
    void show(int state);
    // Whether the action of `state` is checked; true for a state without an action.
    bool isShown(int state) const;

private:
    struct Entry
    {
        int state;
        // The main window, which owns the actions, may go first.
        QPointer<QAction> action;
    };
    QVector<Entry> m_entries;
};

} // namespace KV
