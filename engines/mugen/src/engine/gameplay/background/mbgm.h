#pragma once

#include "mugenglobal.h"

namespace Engine {

class MTextFile;

// One piece of background music as a definition names it: the file with its volume and loop
// settings, handed as read to the sound system.
struct MBGM
{
    // Reads the keys in the text's current section. False when the file key is missing or
    // empty: the file is then empty and every other field keeps its value.
    bool parse(MTextFile* text, const char* fileKey, const char* volumeKey, const char* loopKey,
               const char* loopStartKey, const char* loopEndKey);
    // The same with the keys key, key.volume, key.loop, key.loopstart and key.loopend.
    bool parse(MTextFile* text, const char* key);

    // Lower-cased.
    char file[512] = {};
    // In percent.
    float volume = 100;
    int loop = 1;
    // -1: from the beginning, and to the end.
    int loopStart = -1;
    int loopEnd = -1;
};

} // namespace Engine
