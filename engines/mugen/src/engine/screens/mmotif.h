#pragma once

#include "mugenglobal.h"

#include "engine/screens/mfightscreen.h"
#include "engine/screens/mfontitem.h"
#include "engine/screens/mscreenrecords.h"

#include <QByteArray>

#include <cstdint>

namespace KV {
class Project;
}

namespace Engine {

class MBGDef;
class MBGM;
class MSelectInfo;
class MTextFile;

// The screenpack's records: its screens' layouts, backgrounds, music and the fight screen.
// The game block holds it from the screenpack's load to the block's release.
struct MMotif
{
    QByteArray logoStoryboard;
    QByteArray introStoryboard;
    MSceneScreen endCredits;
    MSceneScreen defaultEnding;
    // The "spr" and "snd" values as written, to load them again.
    QByteArray spriteFile;
    QByteArray soundFile;
    MFontItem infoBoxFont;
    std::int32_t infoBoxSize[2];
    QByteArray infoBoxText;
    MTitleScreen titleScreen;
    MOptionScreen optionScreen;
    MWinScreen winScreen;
    MSurvivalScreen survivalScreen;
    MContinueScreen continueScreen;
    MSceneScreen gameOverScreen;
    MVersusScreen versusScreen;
    MVictoryScreen victoryScreen;
    MFightScreen fightScreen;
    bool loaded;
    // 0 before 1.0, 0x1000000 with a localcoord, else the declared version.
    std::int32_t version;
    bool demoActive;
    MDemoMode demoMode;
    MBGDef* versusBG;
    MBGDef* victoryBG;
    MBGDef* titleBG;
    MBGDef* selectBG;
    MBGDef* optionBG;
    MBGM* titleBGM;
    MBGM* versusBGM;
    MBGM* victoryBGM;
    MBGM* selectBGM;

    // A "vel" screenpack: the readers take its own syntax.
    bool isVel() const { return std::uint32_t(version) > 0xDFFFFFFFu; }
    // Exactly 1.0 or 1.1.
    bool isOneX() const { return (std::uint32_t(version) | 0x10000u) == 0x1010000u; }
};

// The screen background of the prefix's sections, read with the screenpack's sprites and
// animations; null when it cannot be read. Filled by the backgrounds.
MBGDef* loadBackground(MTextFile& text, const char* prefix, const char* folder, bool vel, MSprites* sprites,
                       MAnimations* animations, const KV::Project* project);
void releaseBackground(MBGDef* background);
// The music entry of a key of the current section; null without one. Filled by the music.
MBGM* parseMusic(MTextFile& text, const char* key);
void releaseMusic(MBGM* music);

} // namespace Engine
