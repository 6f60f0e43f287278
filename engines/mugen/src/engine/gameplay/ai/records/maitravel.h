#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

// The trip of a come-here request: up to two waypoints, walked or jumped to in order.
struct MAITravel
{
    enum Mode : std::int32_t { Walk = 1, Jump = 2 };
    struct Waypoint
    {
        std::int32_t mode;
        std::int32_t x;
        std::int32_t y;
    };
    // The jump the planning measures: the x velocity in the direction of the trip, the
    // y velocity of the jump and the gravity (the player's constants).
    struct JumpReach
    {
        float forwardVel;
        float backVel;
        float velY;
        float yaccel;
    };

    // The waypoints to (tx, ty) for a player at ownX facing `facing`. A jump whose apex or
    // gravity is 0 has no reach to measure: the player walks under the target instead.
    void plan(int facing, float ownX, int tx, int ty, const JumpReach& jump);
    const Waypoint* current() const { return index < count ? &waypoints[index] : nullptr; }

    // Where the current waypoint's leg began.
    std::int32_t startX = 0;
    Waypoint waypoints[2] = {};
    std::int32_t count = 0;
    std::int32_t index = 0;
};

} // namespace Engine
