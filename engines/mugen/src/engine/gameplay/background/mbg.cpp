/*
 * Lets the smart pointer of a background element end its animation state through release() instead
 * of delete.
 */
#include "mbg.h"

#include "engine/gameplay/animation/manimationstate.h"

namespace Engine {

void MAnimationStateRelease::operator()(MAnimationState* state) const
{
    state->release();
}

} // namespace Engine
