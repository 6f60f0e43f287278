#pragma once

#include "mugenglobal.h"

namespace Engine {

class MBGDef;
class MBGM;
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

// The steps the versus and victory screens share.
// Fills the loop's cells, then starts the screen's background, music and fade-in.
void startVersusScreen(MCommonLoop& loop, MBGDef* background, MBGM* music, int fadeInTime);
// A confirm press ends the screen once the characters are no longer pre-caching.
void confirmVersusScreen(MCommonLoop& loop, int fadeOutTime);
// Escape stops the pre-caching and ends the screen.
void escapeVersusScreen(MCommonLoop& loop);
// True while the characters' pre-cache runs.
bool charactersPreCaching(const MGameSystem& game);

} // namespace Engine
