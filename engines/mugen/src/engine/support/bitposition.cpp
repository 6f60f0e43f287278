/*
 * Finds the index of a lone set bit with one multiplication and a 32-entry lookup.
 */
#include "bitposition.h"

namespace Engine {

unsigned bitPosition(unsigned value)
{
    static const unsigned char table[32] = {0,  1,  28, 2,  29, 14, 24, 3,  30, 22, 20, 15, 25, 17, 4,  8,
                                            31, 27, 13, 23, 21, 19, 16, 7,  26, 12, 18, 6,  11, 5,  10, 9};
    // For 8 the product is 0x3BE5A988, its top five bits are 7, and table[7] is 3.
    return table[(value * 0x077CB531u) >> 27];
}

} // namespace Engine
