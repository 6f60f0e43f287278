/*
 * Handles a projectile's state changes, picks the action for its ending states and copies its x
 * and y motion into watched floats, which go stale until refreshMirrors() runs again.
 */
#include "engine/gameplay/projectile/mprojectile.h"

namespace Engine {

MProjectile::MProjectile() : animation(nullptr, nullptr, nullptr) {}

void MProjectile::enter(int newState)
{
    state = newState;
    // MProjectiles::playEnding() starts the ending action when it finds this at 0.
    stateTime = 0;
}

int MProjectile::stateAction() const
{
    switch (state) {
    case Removing:
        return removeAnim;
    case Cancelled:
        return cancelAnim;
    case Hit:
        return hitAnim;
    default:
        return -1;
    }
}

void MProjectile::refreshMirrors()
{
    for (int axis = 0; axis < 2; ++axis) {
        posMirror[axis] = float(pos[axis]);
        velMirror[axis] = float(vel[axis]);
        accelMirror[axis] = float(accel[axis]);
        scaleMirror[axis] = float(scale[axis]);
    }
}

} // namespace Engine
