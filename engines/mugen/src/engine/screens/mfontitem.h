#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MTextFile;

// A font slot, bank, alignment and colour that a line of screen text is drawn with.
struct MFontItem
{
    // Slot 0..9, -1 none.
    std::int32_t font = -1;
    // The slot is one of the fight screen's fonts, not the screenpack's.
    bool fightFont = false;
    std::int32_t bank = 0;
    // 1 left, 0 centred, -1 right.
    std::int32_t alignment = 0;
    // 255 and above, and negative values, draw as 255.
    std::int32_t red = 256;
    std::int32_t green = 256;
    std::int32_t blue = 256;

    // Resets to the defaults and reads "font,bank,alignment,r,g,b" from the key; true when
    // at least one value was read.
    bool parse(MTextFile& file, const char* key);
    void reset() { *this = MFontItem(); }
};

} // namespace Engine
