#pragma once

// The layout records of the screenpack's screens, each read from its section.

#include "mugenglobal.h"

#include "engine/screens/mfontitem.h"
#include "engine/screens/mmenuitem.h"

#include <cstdint>

namespace Engine {

class MTextFile;

struct MIntPair
{
    std::int32_t x = 0;
    std::int32_t y = 0;

    // Reads "%i,%i" over the current values.
    void parse(MTextFile& file, const char* key);
};

// [Title Info].
struct MTitleScreen
{
    enum { ItemCount = 11, ExitItem = 10 };

    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;
    MSoundRef cursorMoveSnd;
    MSoundRef cursorDoneSnd;
    MSoundRef cancelSnd;
    MIntPair menuPos;
    MFontItem itemFont;
    MFontItem itemActiveFont;
    MIntPair itemSpacing;
    char itemNames[ItemCount][32];
    // Top and bottom.
    std::int32_t windowMargins[2];
    std::int32_t visibleItems;
    bool boxCursorVisible;
    std::int32_t boxCursorCoords[4];

    bool parse(MTextFile& file);
};

// [Option Info].
struct MOptionScreen
{
    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;
    MSoundRef cursorMoveSnd;
    MSoundRef cursorDoneSnd;
    MSoundRef cancelSnd;
    MMenuItem title;

    bool parse(MTextFile& file);
};

// One side's team menu of [Select Info].
struct MTeamMenuItem
{
    MIntPair pos;
    MMenuItem bg;
    MMenuItem selfTitle;
    MMenuItem enemyTitle;
    MSoundRef moveSnd;
    MSoundRef valueSnd;
    MSoundRef doneSnd;
    MIntPair itemOffset;
    MFontItem itemFont;
    MFontItem itemActiveFont;
    MFontItem itemActive2Font;
    MIntPair itemSpacing;
    MMenuItem itemCursor;
    MMenuItem valueIcon;
    MIntPair valueSpacing;
    MMenuItem valueEmptyIcon;

    bool parse(MTextFile& file, const char* prefix);
};

// [VS Screen].
struct MVersusScreen
{
    struct Side
    {
        MMenuItem portrait;
        MFontItem nameFont;
        MIntPair namePos;
        MIntPair nameSpacing;
    };

    std::int32_t time;
    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;
    std::int32_t bgStopTime;
    Side sides[2];
    MMenuItem match;
    MMenuItem loading;

    bool parse(MTextFile& file);
};

// [Victory Screen].
struct MVictoryScreen
{
    bool enabled;
    std::int32_t time;
    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;
    MMenuItem portrait;
    MFontItem nameFont;
    MIntPair namePos;
    MMenuItem winQuote;

    bool parse(MTextFile& file);
};

// [Demo Mode].
struct MDemoMode
{
    std::int32_t introWaitCycles;
    // -1 none; read only when the demo is enabled.
    std::int32_t titleWaitTime;
    bool selectEnabled;
    bool versusEnabled;
    std::int32_t fightEndTime;
    bool fightPlayBGM;
    bool fightStopBGM;
    bool fightBarsDisplay;
    bool debugInfo;

    bool parse(MTextFile& file);
};

// [Continue Screen].
struct MContinueScreen
{
    bool enabled;
    MIntPair pos;
    MMenuItem continueItem;
    MMenuItem yes;
    MMenuItem yesActive;
    MMenuItem no;
    MMenuItem noActive;

    bool parse(MTextFile& file);
};

// [Game Over Screen], [Default Ending], [End Credits]: a storyboard to play.
struct MSceneScreen
{
    bool enabled;
    char storyboard[512];

    bool parse(MTextFile& file);
};

// [Win Screen].
struct MWinScreen
{
    bool enabled;
    MMenuItem winText;
    std::int32_t poseTime;
    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;

    bool parse(MTextFile& file);
};

// [Survival Results Screen].
struct MSurvivalScreen
{
    bool enabled;
    MMenuItem winsText;
    std::int32_t showTime;
    std::int32_t fadeInTime;
    std::int32_t fadeOutTime;
    std::int32_t roundsToWin;

    bool parse(MTextFile& file);
};

// The default names of the title menu's items, in menu order.
extern const char* const c_titleItemNames[MTitleScreen::ItemCount];

} // namespace Engine
