#pragma once

#include "mugenglobal.h"

namespace Engine {

class MCommandBuffer;
class MPlayer;

// The AI's hands on a command buffer: the key codes it presses and releases like a player.
namespace MAIKeys {

enum Key : unsigned { Up = 1, Forward = 2, Down = 3, Back = 4, A = 5, B = 6, C = 7, X = 8, Y = 9, Z = 10, S = 11 };
constexpr unsigned Release = 0x10;

// Presses the key unless it is held.
void press(MCommandBuffer& buffer, unsigned key);
// Releases the key when it is held.
void release(MCommandBuffer& buffer, unsigned key);
// Releases a held key, else presses it.
void toggle(MCommandBuffer& buffer, unsigned key);
// Releases every held key: the directions, then a to s.
void releaseAll(MCommandBuffer& buffer);
// Queues a press and a release for the delayed feed.
void queueTap(MCommandBuffer& delayed, unsigned key);

} // namespace MAIKeys

// Releases up, forward, down and back when held.
void aiStopMoving(MPlayer* player);

} // namespace Engine
