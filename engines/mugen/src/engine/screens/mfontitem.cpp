/*
 * Reads a screen text's font settings from one key, starting from the defaults so that omitted
 * trailing values keep them.
 */
#include "engine/screens/mfontitem.h"

#include "engine/platform/mtextfile.h"

namespace Engine {

bool MFontItem::parse(MTextFile& file, const char* key)
{
    reset();
    const int read = file.parameterVariadicValue(key, "%i,%i,%i,%i,%i,%i", &font, &bank, &alignment, &red, &green, &blue);
    // The unsigned cast sends negatives above 9 too, so one test rejects both -3 and 12.
    if (unsigned(font) > 9)
        font = -1;
    return read > 0;
}

} // namespace Engine
