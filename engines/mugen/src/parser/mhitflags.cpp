/*
 * Pairs flag letters with bits by position; M is 3, H and L together.
 */
#include "mhitflags.h"

const char MHitFlags::hitLetters[] = "MHLAFD+-";
const MHitFlags MHitFlags::hitValues[8] = {{3}, {1}, {2}, {4}, {8}, {16}, {32}, {64}};
const char MHitFlags::guardLetters[] = "MHLA";
const MHitFlags MHitFlags::guardValues[4] = {{3}, {1}, {2}, {4}};
