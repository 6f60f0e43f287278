/*
 * Looks a blend word up in a small table and returns its kind and factors.
 */
#include "parseblend.h"

#include "engine/support/mstring.h"

namespace Engine {

namespace {

struct BlendWord
{
    const char* word;
    MTrans kind;
    int destination;
};

constexpr BlendWord BlendWords[] = {
    {"none", 0, 0}, {"add", 3, 256}, {"addalpha", 3, 0}, {"add1", 3, 128},
    {"sub", 2, 256}, {"", -1, 0},    {"default", -1, 0},
};

} // namespace

MTrans parseBlend(const char* text, int& source, int& destination)
{
    // The source factor is 256 for every word; "add1", for example, gives kind 3 with 256 and 128.
    source = 256;
    destination = 0;
    for (const BlendWord& blend : BlendWords) {
        if (strcmp_ci(text, blend.word)) {
            destination = blend.destination;
            return blend.kind;
        }
    }
    return -2;
}

} // namespace Engine
