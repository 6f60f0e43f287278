#pragma once

#include "mugenglobal.h"

#include "engine/gameplay/character/maiclsn.h"
#include "engine/gameplay/character/maitable.h"

#include <cstdint>

namespace Engine {

// A move being learned: from the state entry that started it until the player is free
// again, then merged into the character's tables.
struct MAIRecorder
{
    enum Phase : std::int32_t { Off = 0, Recording = 1, AttackSeen = 2 };
    // The basic states whose hurt reach is kept: stand, walk, crouch, jump start.
    static constexpr int HurtStateCount = 4;
    // The slot of a basic state's hurt reach, or -1.
    static int hurtSlotOf(int stateNo);
    // A reach holding no boxes (its first word -1).
    static void empty(MAICLSN& reach);
    // Widens the reach to take in the box (left, top, right, bottom); the first box of an
    // empty reach (fresh) sets it.
    static void widen(MAICLSN& reach, bool fresh, int left, int top, int right, int bottom);

    std::int32_t phase = Off;
    std::int32_t ticks = 0;
    std::int32_t startStateType = 0;
    float startX = 0;
    float startY = 0;
    std::int32_t startFacing = 1;
    std::int32_t contact = 0;
    MAITable table = {};
    // The hits counted into the damage total so far.
    std::int32_t hitsCounted = 0;
    // The projectile the move launched, -1 none.
    std::int32_t projectileId = -1;
};

} // namespace Engine
