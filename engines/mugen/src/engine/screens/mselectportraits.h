#pragma once

#include "mugenglobal.h"

#include <vector>

namespace Engine {

class MSelectInfo;
class MSprites;
class MTextFile;
struct MSelectCell;
struct MVersusScreen;

// The portraits the select, versus and victory screens show of each character: only those
// sprites (and, for animated portraits, the sprites of their frames) stay loaded.
class MSelectPortraits
{
public:
    // The (group, index) pairs of the grid portrait, the faces and the versus portraits,
    // ended by (-1, -1); items without a kind become their default sprites.
    static std::vector<int> spriteList(MSelectInfo& info, const MVersusScreen* versus);
    // The cell's portraits from the character's DEF, its [Files] current; false (after
    // reporting) only for animated portraits without an "anim" file.
    static bool load(MTextFile& def, const MSelectInfo& info, MSelectCell& cell, const std::vector<int>& list,
                     bool vel);
    // Drops the palettes no sprite uses: the used ones move, in their order, into a map of
    // their own and the sprites are renumbered. A used palette that shares the data of a
    // dropped one takes that data over. Without memory for the new map the unused palettes
    // are released in place.
    static void compactPalettes(MSprites& sprites);
};

} // namespace Engine
