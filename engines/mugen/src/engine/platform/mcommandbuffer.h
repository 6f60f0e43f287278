#pragma once

#include "mugenglobal.h"

namespace Engine {

// A player's button events, tick by tick: a ring of the last 30 events and which buttons
// are held. An event is the button (1 U, 2 F, 3 D, 4 B, 5 a, 6 b, 7 c, 8 x, 9 y, 10 z,
// 11 s, 12 untracked by commands) in the low 4 bits, 0x10 for a release and 0x20 for an
// event of the key sampling or of turning around.
class MCommandBuffer
{
public:
    // Enters an event and follows its button's held state; the button, or 0 for an event
    // of button 0 or any event while locked, which is ignored.
    unsigned insertKey(unsigned event);
    // The oldest unread event, or 0.
    unsigned consumeKey();
    // Records the facing; a held forward or back is released and pressed as the direction
    // it now stands for (nothing while locked or while both are held).
    void updateFacing(bool facingLeft);
    // The command key code of the buttons 1 to 11 held now.
    unsigned pressedKeysCode() const;
    // The command key code of one event.
    static unsigned keyIndexToKeyCode(unsigned event);

    bool isHeld(unsigned button) const { return button < HeldCount && m_held[button] != 0; }
    bool facingLeft() const { return m_facingLeft; }
    void setLocked(bool locked) { m_locked = locked ? 1 : 0; }
    bool isLocked() const { return m_locked != 0; }

private:
    static constexpr unsigned EventCount = 30;
    static constexpr unsigned HeldCount = 13;

    unsigned m_events[EventCount] = {};
    unsigned m_held[HeldCount] = {};
    // Running counts: the ring holds m_writeIndex - m_readIndex events.
    unsigned m_readIndex = 0;
    unsigned m_writeIndex = 0;
    int m_locked = 0;
    bool m_facingLeft = false;
};

} // namespace Engine
