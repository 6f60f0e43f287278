/*
 * Works a command buffer by inserting key codes: the plain code presses, the code with the Release
 * bit lets go. press() and release() test the held state first, so calling them every tick inserts
 * nothing new.
 */
#include "engine/gameplay/ai/maikeys.h"

#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mcommandbuffer.h"

namespace Engine {

namespace MAIKeys {

void press(MCommandBuffer& buffer, unsigned key)
{
    if (!buffer.isHeld(key))
        buffer.insertKey(key);
}

void release(MCommandBuffer& buffer, unsigned key)
{
    if (buffer.isHeld(key))
        buffer.insertKey(key | Release);
}

void toggle(MCommandBuffer& buffer, unsigned key)
{
    buffer.insertKey(buffer.isHeld(key) ? key | Release : key);
}

void releaseAll(MCommandBuffer& buffer)
{
    // Relies on the key codes running from Up to S without gaps.
    for (unsigned key = Up; key <= S; ++key)
        release(buffer, key);
}

void queueTap(MCommandBuffer& delayed, unsigned key)
{
    // Inserted without a held test, press first: A gives 5, then 0x15.
    delayed.insertKey(key);
    delayed.insertKey(key | Release);
}

} // namespace MAIKeys

void aiStopMoving(MPlayer* player)
{
    for (unsigned key : {MAIKeys::Up, MAIKeys::Forward, MAIKeys::Down, MAIKeys::Back})
        MAIKeys::release(player->cmdBuffer, key);
}

} // namespace Engine
