/*
 * Queues a player's button events in a ring and keeps a parallel array of which buttons are down.
 * Events enter through insertKey, which updates both, and leave oldest first through consumeKey.
 * updateFacing sends its own release and press through insertKey too, so the queue and the held
 * state stay in step.
 */
#include "mcommandbuffer.h"

namespace Engine {

namespace {

constexpr unsigned ReleaseFlag = 0x10;
constexpr unsigned SampledFlag = 0x20;
constexpr unsigned Forward = 2;
constexpr unsigned Back = 4;

} // namespace

unsigned MCommandBuffer::insertKey(unsigned event)
{
    const unsigned button = event & 0xF;
    if (button == 0 || m_locked)
        return 0;
    // A full ring gives up its oldest unread event to make room for the new one.
    if (m_writeIndex - m_readIndex == EventCount)
        ++m_readIndex;
    m_events[m_writeIndex++ % EventCount] = event;
    if (button < HeldCount)
        m_held[button] = (event & ReleaseFlag) ? 0 : 1;
    return button;
}

unsigned MCommandBuffer::consumeKey()
{
    if (m_readIndex == m_writeIndex)
        return 0;
    return m_events[m_readIndex++ % EventCount];
}

void MCommandBuffer::updateFacing(bool facingLeft)
{
    if (facingLeft == m_facingLeft)
        return;
    if (!m_locked && !(m_held[Forward] && m_held[Back])) {
        // The held key stays where it is and so means the other direction now.
        const unsigned first = m_facingLeft ? Forward : Back;
        const unsigned second = first == Forward ? Back : Forward;
        // Turning left with F held queues 0x32, the release of F, then 0x24, the press of B.
        const unsigned released = m_held[first] ? first : m_held[second] ? second : 0;
        if (released) {
            insertKey(released | ReleaseFlag | SampledFlag);
            insertKey((released == Forward ? Back : Forward) | SampledFlag);
        }
    }
    // The facing is recorded even when no events were made for it.
    m_facingLeft = facingLeft;
}

unsigned MCommandBuffer::pressedKeysCode() const
{
    unsigned code = 0;
    for (unsigned button = 1; button <= 11; ++button)
        if (m_held[button])
            code |= keyIndexToKeyCode(button);
    return code;
}

unsigned MCommandBuffer::keyIndexToKeyCode(unsigned event)
{
    static const unsigned codes[16] = {0,    0x1000, 0x2000, 0x4000, 0x8000, 0x10, 0x20, 0x40,
                                       0x80, 0x100,  0x200,  0x400,  0,      0,    0,    0};
    // Event 0x32 gives 0x2000 | 0x10000 | 0x100000, that is 0x112000.
    unsigned code = codes[event & 0xF];
    if (event & ReleaseFlag)
        code |= 0x10000;
    if (event & SampledFlag)
        code |= 0x100000;
    return code;
}

} // namespace Engine
