/*
 * Reads one music entry from the current section of a text into the fields of MBGM. The short form
 * of parse only composes the four setting keys from one base key and passes them to the long form,
 * which does the reading. The file key decides: without it no other key is read.
 */
#include "mbgm.h"

#include "engine/platform/mtextfile.h"
#include "engine/support/mstring.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// The engine's longest composed key.
constexpr std::size_t KeySize = 79;

} // namespace

bool MBGM::parse(MTextFile* text, const char* fileKey, const char* volumeKey, const char* loopKey,
                 const char* loopStartKey, const char* loopEndKey)
{
    file[0] = 0;
    const char* value = text->parameterValue(fileKey);
    if (!value || !*value)
        return false;
    // A longer name is cut to fit the array, with the terminator kept.
    std::snprintf(file, sizeof file, "%s", value);
    strtolwr(file);
    volume = text->parameterValueAsFloat(volumeKey, 100.0f);
    loop = text->parameterValueAsInt(loopKey, 1);
    loopStart = text->parameterValueAsInt(loopStartKey, -1);
    loopEnd = text->parameterValueAsInt(loopEndKey, -1);
    return true;
}

bool MBGM::parse(MTextFile* text, const char* key)
{
    // A composed key holds at most 78 characters, and a longer one is cut.
    char volumeKey[KeySize];
    char loopKey[KeySize];
    char loopStartKey[KeySize];
    char loopEndKey[KeySize];
    std::snprintf(volumeKey, sizeof volumeKey, "%s.volume", key);
    std::snprintf(loopKey, sizeof loopKey, "%s.loop", key);
    std::snprintf(loopStartKey, sizeof loopStartKey, "%s.loopstart", key);
    std::snprintf(loopEndKey, sizeof loopEndKey, "%s.loopend", key);
    return parse(text, key, volumeKey, loopKey, loopStartKey, loopEndKey);
}

} // namespace Engine
