// The come-here trip: walked under a target on the ground, jumped within the jump's reach,
// walked then jumped beyond it, and walked when the jump has no reach to measure.
#include "engine/gameplay/ai/records/maitravel.h"

#include <gtest/gtest.h>

namespace {

using Engine::MAITravel;

struct TripCase
{
    const char* name;
    float velY;
    float yaccel;
    int tx;
    int ty;
    int count;
    MAITravel::Waypoint first;
    MAITravel::Waypoint second;
};

TEST(AITravel, PlansWaypoints)
{
    // Reach R = -2 * 2.5 * -8.4 / 0.44 = 95; apex h = -(8.4^2) / 0.88 = -80.
    const TripCase cases[] = {
        {"ground target", -8.4f, 0.44f, 200, 0, 1, {MAITravel::Walk, 200, 0}, {}},
        {"within reach", -8.4f, 0.44f, 90, -50, 1, {MAITravel::Jump, 90, -50}, {}},
        {"beyond reach, below the apex", -8.4f, 0.44f, 300, -20, 2,
         {MAITravel::Walk, 300 - 23, 0}, {MAITravel::Jump, 300, -20}},
        {"beyond reach, above the apex", -8.4f, 0.44f, 300, -100, 2,
         {MAITravel::Walk, 300 - 47, 0}, {MAITravel::Jump, 300, -100}},
        {"no gravity", -8.4f, 0.0f, 300, -40, 1, {MAITravel::Walk, 300, 0}, {}},
        {"no jump", 0.0f, 0.44f, 300, -40, 1, {MAITravel::Walk, 300, 0}, {}},
        {"apex below one unit", -0.5f, 0.44f, 300, -40, 1, {MAITravel::Walk, 300, 0}, {}},
    };
    for (const TripCase& c : cases) {
        MAITravel trip;
        trip.index = 1;
        trip.plan(1, 0.0f, c.tx, c.ty, {2.5f, -2.55f, c.velY, c.yaccel});
        SCOPED_TRACE(c.name);
        ASSERT_EQ(trip.count, c.count);
        EXPECT_EQ(trip.index, 0);
        for (int i = 0; i < c.count; ++i) {
            const MAITravel::Waypoint& want = i == 0 ? c.first : c.second;
            EXPECT_EQ(trip.waypoints[i].mode, want.mode);
            EXPECT_EQ(trip.waypoints[i].x, want.x);
            EXPECT_EQ(trip.waypoints[i].y, want.y);
        }
    }
}

TEST(AITravel, BackwardTripUsesTheBackJump)
{
    MAITravel trip;
    // Behind a player facing right: d = -60, R = -2 * -2.55 * -8.4 / 0.44 = -97.
    trip.plan(1, 0.0f, -60, -30, {2.5f, -2.55f, -8.4f, 0.44f});
    ASSERT_EQ(trip.count, 1);
    EXPECT_EQ(trip.waypoints[0].mode, MAITravel::Jump);
}

} // namespace
