#pragma once

#include "mugenglobal.h"

namespace Engine {

class MGameSystem;
struct MCommonLoop;
struct MSelectCell;

// The versus and victory screens' state: the select cells of both teams' current members,
// team 1's four, then team 2's; null where none.
struct MVersusData
{
    MSelectCell* cells[8];

    void fill(const MGameSystem& game);
    // The match text with the counter in its integer conversions ("%%" shows "%").
    static void matchText(const char* format, int counter, char* out, int size);
};

} // namespace Engine
