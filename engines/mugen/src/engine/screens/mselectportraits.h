#pragma once

#include "mugenglobal.h"

#include <vector>

namespace Engine {

class MSelectInfo;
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
};

} // namespace Engine
