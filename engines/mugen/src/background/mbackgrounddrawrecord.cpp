/*
 * Puts the parallax fields back to neutral, scales at 1, shear and offsets at 0.
 */
#include "mbackgrounddrawrecord.h"

void MBackgroundDrawRecord::resetParallax()
{
    parallaxScale = 1;
    parallaxPivot = 0.5f;
    shear = 0;
    parallaxTopScale = 1;
    parallaxBottomScale = 1;
    parallaxTopOffset = 0;
    parallaxBottomOffset = 0;
}
