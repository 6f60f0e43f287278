#pragma once

#include "mugenglobal.h"

namespace Engine {

// Hit attribute bits: the state part S, C, A, then the attack types.
enum HitAttribute : int {
    AttrStand = 1,
    AttrCrouch = 2,
    AttrAir = 4,
    AttrNormalAttack = 8,
    AttrSpecialAttack = 16,
    AttrHyperAttack = 32,
    AttrNormalThrow = 64,
    AttrSpecialThrow = 128,
    AttrHyperThrow = 256,
    AttrNormalProjectile = 512,
    AttrSpecialProjectile = 1024,
    AttrHyperProjectile = 2048,
    AttrAllStates = 7,
    AttrAllKinds = 0xFF8
};

// The attribute bits of a text such as "SC, NA, SA", or -1 when it is none; end receives
// where reading stopped.
int parseHitDefAttr(const char* text, const char** end);

} // namespace Engine
