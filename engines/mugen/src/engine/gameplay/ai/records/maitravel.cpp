/*
 * Turns a target position into one or two waypoints, choosing between walking, jumping at once, or
 * walking to a take-off point first.
 */
#include "engine/gameplay/ai/records/maitravel.h"

namespace Engine {

void MAITravel::plan(int facing, float ownX, int tx, int ty, const JumpReach& jump)
{
    index = 0;
    count = 1;
    waypoints[0] = {Walk, tx, 0};
    if (ty == 0 || jump.yaccel == 0.0f)
        return;
    const int d = int(float(facing) * (float(tx) - ownX));
    const float v = d >= 0 ? jump.forwardVel : jump.backVel;
    const int reach = int(-2.0f * v * jump.velY / jump.yaccel);
    const int apex = int(-(jump.velY * jump.velY) / (2.0f * jump.yaccel));
    if (apex == 0)
        return;
    if ((d >= 0 && d < reach) || (reach < d && d < 0)) {
        waypoints[0] = {Jump, tx, ty};
        return;
    }
    // Heights are negative: with reach 96, apex -64 and ty -30, run is 45, so facing 1 walks to tx
    // - 45.
    const int run = ty > apex ? int(double(reach) * ty / apex) : reach / 2;
    waypoints[0] = {Walk, tx - facing * run, 0};
    waypoints[1] = {Jump, tx, ty};
    count = 2;
}

} // namespace Engine
