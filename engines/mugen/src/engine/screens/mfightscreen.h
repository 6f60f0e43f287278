#pragma once

#include "mugenglobal.h"

#include "engine/screens/mfightscreenteams.h"
#include "engine/screens/mmenuitem.h"
#include "engine/screens/mscreenrecords.h"

#include <cstdint>

namespace Engine {

class MAnimations;
class MFont;
class MSounds;
class MSprites;
class MTextFile;

// The screen span of a bar: its ends in screen pixels, lo <= hi, and whether it fills
// toward the left (its range end lies before its start).
struct MBarSpan
{
    int start;
    int end;
    int lo;
    int hi;
    int y;

    bool reversed() const { return end < start; }
    int width() const { return hi - lo; }
};

// How much of a life bar is shown: the front's length a, the red part's end b and its start
// r; a bar without a maximum shows no front and no red part.
struct MLifeParts
{
    int a = 0;
    int b = 0;
    int r = 0;
    bool front = false;
    bool mid = false;

    static MLifeParts of(int width, int lifeBar, int redLife, int lifeMax);
    // The clip's left and right for the front and for the red part on the span.
    MPoint frontClip(const MBarSpan& span) const;
    MPoint midClip(const MBarSpan& span) const;
};

// A life or power bar of one player.
struct MLifeBar
{
    MIntPair pos;
    // The x offsets from pos of the anchored end and of the end the bar fills toward.
    std::int32_t range[2];
    MMenuItem bg[3];
    MMenuItem mid;
    MMenuItem front;

    void parse(MTextFile& file, int player);
    MBarSpan span(float scale) const;
};

// The faces of up to four players.
struct MFacePx
{
    struct Entry
    {
        MMenuItem bg[3];
        MMenuItem face;
    };
    Entry entries[4];
    std::int32_t posX[4];
    std::int32_t posY[4];
    std::int32_t facing[4];

    void parse(MTextFile& file, int player);
};

// The waiting teammates of a turns team.
struct MTMFaceInfo
{
    MMenuItem bg[3];
    MMenuItem face;
    MMenuItem ko;
    MIntPair pos;
    std::int32_t facing;
    MIntPair spacing;

    void parse(MTextFile& file, int player);
};

// The names of up to four players.
struct MNamePx
{
    MMenuItem bg[4];
    MMenuItem name[4];
    std::int32_t posX[4];
    std::int32_t posY[4];

    void parse(MTextFile& file, int player);
};

// A team's combo counter.
struct MCombo
{
    MIntPair pos;
    std::int32_t startX;
    std::int32_t displayTime;
    bool counterShake;
    MMenuItem counter;
    char counterFormat[64];
    MMenuItem text;
    char textFormat[64];

    // The one-team form.
    void parse(MTextFile& file);
    // The two-team form, "team%i.".
    void parse(MTextFile& file, int team);
    // The other team's mirror of a one-team counter on a screen of the width.
    MCombo mirrored(int screenWidth) const;

private:
    void readItems(MTextFile& file, const char* prefix);
};

// The round texts and the timing of a round.
struct MRound
{
    std::int32_t matchWins;
    std::int32_t matchMaxDrawGames;
    std::int32_t startWaitTime;
    std::int32_t introLength;
    MIntPair pos;
    MMenuItem roundDefault;
    MMenuItem roundItems[10];
    std::int32_t roundTextTime;
    std::int32_t roundSndTime;
    MSoundRef roundSnds[10];
    MMenuItem fightItem;
    std::int32_t fightTextTime;
    std::int32_t fightSndTime;
    MSoundRef fightSnd;
    MMenuItem koItem;
    MMenuItem dkoItem;
    MMenuItem toItem;
    std::int32_t koTextTime;
    std::int32_t koSndTime;
    MSoundRef koSnd;
    MSoundRef dkoSnd;
    MSoundRef toSnd;
    MMenuItem winItem;
    MMenuItem win2Item;
    MMenuItem drawItem;
    MSoundRef winSnd;
    MSoundRef loseSnd;
    MSoundRef drawSnd;
    std::int32_t winTextTime;
    std::int32_t ctrlTime;
    std::int32_t koSlowTime;
    std::int32_t overWaitTime;
    std::int32_t overHitTime;
    std::int32_t overWinTime;
    std::int32_t overTime;

    // The default texts are centred on a screen of the size.
    void parse(MTextFile& file, int screenWidth, int screenHeight);
};

// The win icons of both sides.
struct MWinIcon
{
    enum { KindCount = 9 };
    MMenuItem counters[2];
    MMenuItem bg0[2];
    MMenuItem icons[2][KindCount];
    std::int32_t posX[2];
    std::int32_t posY[2];
    std::int32_t iconOffsetX[2];
    std::int32_t iconOffsetY[2];
    std::int32_t useIconUpTo;

    void parse(MTextFile& file);
};

// Everything drawn over a fight, read from the fight screen definition.
struct MFightScreen
{
    MSprites* commonFxSprites;
    MAnimations* commonFxAnimations;
    float commonFxScale;
    MSprites* sprites;
    MAnimations* animations;
    MFont* fonts[10];
    MSounds* sounds;
    MSounds* commonSounds;
    MLifeBar lifeBars[2];
    MLifeBar simulLifeBars[4];
    MLifeBar turnsLifeBars[4];
    MLifeBar powerBars[2];
    MMenuItem powerCounters[2];
    MSoundRef levelSnds[10];
    MFacePx faces;
    MFacePx simulFaces;
    MFacePx turnsFaces;
    MTMFaceInfo teammates[2];
    MNamePx playerNames;
    MNamePx simulPlayerNames;
    MNamePx turnsPlayerNames;
    MMenuItem timeBg;
    MMenuItem timeCounter;
    MIntPair timePos;
    std::int32_t framesPerCount;
    MCombo combos[2];
    MRound round;
    MWinIcon winIcon;

    // Draws the items of the layer (-1 all) over the fight as the teams and players are now.
    void render(int layer) const;
    void render(int layer, const MFightScreenTeams& fight) const;
    // The timer's text ("o" without a time limit) and a power counter's (the level).
    static void timerText(int roundTime, int framesPerCount, char (&text)[64]);
    static void powerText(int power, char (&text)[64]);

    // Reads the fight file; false after reporting why. What loaded before a failure stays.
    bool fromFile(const char* path, bool vel);
    // Releases the loaded archives, animations and fonts.
    void destroy();

    // The first section whose name begins with "begin action " becomes current.
    static bool hasActions(MTextFile& file);

private:
    const MLifeBar& lifeBarOf(const MFightScreenTeams& fight, int side, int j) const;
    void renderLifeBars(int layer, const MFightScreenTeams& fight) const;
    void renderPowerBars(int layer, const MFightScreenTeams& fight) const;
    void renderTeammates(int layer, const MFightScreenTeams& fight, bool faces) const;
    void renderFaces(int layer, const MFightScreenTeams& fight) const;
    void renderKOMarks(int layer, const MFightScreenTeams& fight) const;
    void renderNames(int layer, const MFightScreenTeams& fight) const;
    void renderTimer(int layer, const MFightScreenTeams& fight) const;
    void renderWinIcons(int layer, const MFightScreenTeams& fight) const;
    void draw(const MMenuItem& item, int layer, MPointF at, MSprites* sprites, MAnimations* animations,
              MPointF scale = MPointF{1, 1}) const;
    bool readFiles(MTextFile& file, const char* folder, bool vel);
    bool loadSource(int index, const char* path, bool vel);
    bool readSections(MTextFile& file);
    void readSection(MTextFile& file, int index);
    void readPowerbar(MTextFile& file);
    void readCombo(MTextFile& file);
};

// The animations of a definition text or file, with the vel flag; null when none can be
// read (the reason in g_lastError). Owned by the caller, freed with releaseAnimations.
MAnimations* loadAnimations(MTextFile* text, bool vel);
MAnimations* loadAnimations(const char* path, bool vel);
void releaseAnimations(MAnimations* animations);

} // namespace Engine
