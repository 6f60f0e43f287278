/*
 * Loads the fight screen definition: a text file is opened, the archives it names are loaded, and
 * its sections are parsed into the structs the renderer draws from. fromFile drives this in order,
 * with readFiles first for sprites, sounds, fonts and animations, then the optional FightFx scale,
 * then readSections for the fourteen required sections. The small parse methods read from
 * whichever section is current, so a section must be selected before they are called. The first
 * failure ends the load and keeps what was already loaded, which destroy releases.
 */
#include "engine/screens/mfightscreen.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"
#include "engine/support/saturated.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// The default facing of players 1 to 4.
constexpr std::int32_t s_facing[4] = {1, -1, 1, -1};

// "p<player>.<name>", or any other formatted key, in a buffer of its own.
struct Key
{
    // Key(1, "pos") gives "p1.pos", and the prefix form Key("team1", "pos") gives "team1.pos". A
    // longer result is cut to fit the buffer.
    Key(int player, const char* name) { std::snprintf(text, sizeof text, "p%i.%s", player, name); }
    Key(const char* prefix, const char* name) { std::snprintf(text, sizeof text, "%s.%s", prefix, name); }
    // The pointer leads into this object's own buffer. A temporary Key therefore lasts just for
    // the call it is passed to, and its pointer must not be kept.
    operator const char*() const { return text; } // NOLINT
    char text[256];
};

// With the base "bg" and player 1 this reads p1.bg0, p1.bg1 and p1.bg2 into the three slots.
void readBackgrounds(MTextFile& file, int player, const char* base, MMenuItem* bg)
{
    for (int i = 0; i < 3; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%i", base, i);
        bg[i].parse(file, Key(player, name), 0);
    }
    // A plain "bg" item stands in for the first numbered one.
    char plain[64];
    std::snprintf(plain, sizeof plain, "%s.spr", base);
    char anim[64];
    std::snprintf(anim, sizeof anim, "%s.anim", base);
    // Either a spr or an anim key shows that the plain item exists. It is parsed after the loop,
    // so its values go over those of the numbered item in slot 0.
    if (file.parameterValue(Key(player, plain)) || file.nextParameterValue(Key(player, anim)))
        bg[0].parse(file, Key(player, base), 0);
}

void readPos(MTextFile& file, const char* key, std::int32_t& x, std::int32_t& y)
{
    file.parameterVariadicValue(key, "%i,%i", &x, &y);
}

// Reduces every run of '%' to one.
void collapsePercents(char* text)
{
    // Works in place, as the write position never passes the read position. "Round %%i" becomes
    // "Round %i", and a single '%' stays as it is.
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in == '%' && out > text && out[-1] == '%')
            continue;
        *out++ = *in;
    }
    *out = 0;
}

// Sets defaults, so it has to run before the item's own parse. A null text sets only the position.
void setCentred(MMenuItem& item, float x, float y, const char* text)
{
    item.offset = MPointF{x, y};
    if (text)
        std::snprintf(item.text, sizeof item.text, "%s", text);
}

// One entry of the section table: the progress text, which may be null for none, the section's
// name, and the error reported when the section is absent.
struct RequiredSection
{
    const char* log;
    const char* name;
    const char* missing;
};

} // namespace

// Serves life bars and power bars alike. Unlike the faces, a bar has no plain "bg" form, only bg0
// to bg2.
void MLifeBar::parse(MTextFile& file, int player)
{
    readPos(file, Key(player, "pos"), pos.x, pos.y);
    file.parameterVariadicValue(Key(player, "range.x"), "%i,%i", &range[0], &range[1]);
    for (int i = 0; i < 3; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "bg%i", i);
        bg[i].parse(file, Key(player, name), 0);
    }
    mid.parse(file, Key(player, "mid"), 0);
    front.parse(file, Key(player, "front"), 0);
}

// The player number starts at 1 and may go up to 4; it is one more than the index in each array.
// Without a facing key, players 1 and 3 get 1 and players 2 and 4 get -1.
void MFacePx::parse(MTextFile& file, int player)
{
    Entry& entry = entries[player - 1];
    readBackgrounds(file, player, "bg", entry.bg);
    entry.face.parse(file, Key(player, "face"), 0);
    readPos(file, Key(player, "pos"), posX[player - 1], posY[player - 1]);
    facing[player - 1] = file.parameterValueAsInt(Key(player, "facing"), s_facing[player - 1]);
}

// These keys sit beside the face keys of the same player and differ by their "teammate." part, so
// both are read while one section is current.
void MTMFaceInfo::parse(MTextFile& file, int player)
{
    readBackgrounds(file, player, "teammate.bg", bg);
    face.parse(file, Key(player, "teammate.face"), 0);
    ko.parse(file, Key(player, "teammate.ko"), 0);
    pos.parse(file, Key(player, "teammate.pos"));
    facing = file.parameterValueAsInt(Key(player, "teammate.facing"), s_facing[player - 1]);
    spacing.parse(file, Key(player, "teammate.spacing"));
}

// Uses the same numbering as the faces: player 1 to 4 fills index 0 to 3.
void MNamePx::parse(MTextFile& file, int player)
{
    bg[player - 1].parse(file, Key(player, "bg"), 0);
    name[player - 1].parse(file, Key(player, "name"), 0);
    readPos(file, Key(player, "pos"), posX[player - 1], posY[player - 1]);
}

void MCombo::parse(MTextFile& file)
{
    // The default position is set before the parse, which then puts the file's own values over it.
    pos = MIntPair{10, 80};
    pos.parse(file, "pos");
    startX = file.parameterValueAsInt("start.x", -40);
    displayTime = file.parameterValueAsInt("displaytime", 90);
    counterShake = file.parameterValueAsBool("counter.shake");
    readItems(file, nullptr);
}

// Reads team1 or team2 keys. The defaults of the one-team form, such as 90 for the display time,
// are not given here.
void MCombo::parse(MTextFile& file, int team)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "team%i", team);
    pos.parse(file, Key(prefix, "pos"));
    startX = file.parameterValueAsInt(Key(prefix, "start.x"));
    displayTime = file.parameterValueAsInt(Key(prefix, "displaytime"));
    counterShake = file.parameterValueAsBool(Key(prefix, "counter.shake"));
    readItems(file, prefix);
}

// A null prefix reads the plain keys "counter" and "text"; otherwise the keys become, for example,
// "team1.counter".
void MCombo::readItems(MTextFile& file, const char* prefix)
{
    counter.parse(file, prefix ? Key(prefix, "counter").text : "counter", 1);
    // The counter's text serves as the format of the number, with "%i" when the file gives none.
    // The text item has no such fallback.
    std::snprintf(counterFormat, sizeof counterFormat, "%s", counter.text[0] ? counter.text : "%i");
    text.parse(file, prefix ? Key(prefix, "text").text : "text", 1);
    std::snprintf(textFormat, sizeof textFormat, "%s", text.text);
}

// Starts from a full copy, so y, times and formats are the same for both teams. The default x of
// 10 becomes 309, and the default startX of -40 becomes 359 on a screen 320 wide. Both items
// switch to font bank 1.
MCombo MCombo::mirrored(int screenWidth) const
{
    MCombo other = *this;
    other.pos.x = saturatedDifference(319, pos.x);
    other.startX = saturatedDifference(screenWidth - 1, startX);
    other.counter.fontItem.bank = 1;
    other.text.fontItem.bank = 1;
    return other;
}

// Many values here serve as defaults for later ones, so the order of the reads matters.
void MRound::parse(MTextFile& file, int screenWidth, int screenHeight)
{
    const float cx = float(screenWidth / 2);
    const float cy = float(screenHeight / 2);
    matchWins = file.parameterValueAsInt("match.wins", 2);
    matchMaxDrawGames = file.parameterValueAsInt("match.maxdrawgames", 1);
    startWaitTime = file.parameterValueAsInt("start.waittime", 30);
    introLength = file.parameterValueAsInt("intro.time", 70);
    pos.parse(file, "pos");
    roundDefault.parse(file, "round.default", 1);
    // The text is reduced right after parsing, so a doubled percent sign in the file ends up as a
    // single one.
    collapsePercents(roundDefault.text);
    // Keys count from 1 and slots from 0: round1 and round1.snd go to index 0, round9 to index 8.
    for (int i = 0; i < 9; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "round%i", i + 1);
        roundItems[i].parse(file, name, 1);
        std::snprintf(name, sizeof name, "round%i.snd", i + 1);
        roundSnds[i].parse(file, name);
    }
    roundTextTime = file.parameterValueAsInt("round.time");
    // Without a time of its own the sound starts with the text, so round.time has to be read
    // first. The fight sound follows the same rule.
    roundSndTime = file.parameterValueAsInt("round.sndtime", roundTextTime);
    // The centred place and the text are set first and the parse comes after, so the file's own
    // values take precedence. The KO and win items follow the same pattern.
    setCentred(fightItem, cx, cy, "Fight!");
    fightItem.parse(file, "fight", 1);
    fightTextTime = file.parameterValueAsInt("fight.time");
    fightSndTime = file.parameterValueAsInt("fight.sndtime", fightTextTime);
    fightSnd.parse(file, "fight.snd");
    setCentred(koItem, cx, cy, "K.O");
    koItem.parse(file, "KO", 1);
    dkoItem.parse(file, "DKO", 1);
    toItem.parse(file, "TO", 1);
    // Ten is added to both KO times. KO.time 5 without KO.sndtime gives 15 for both; with
    // KO.sndtime 0 the text stays at 15 and the sound moves to 10. The fallback uses koTime before
    // the addition, so the ten is not counted twice.
    const int koTime = file.parameterValueAsInt("KO.time");
    koTextTime = koTime + 10;
    koSndTime = file.parameterValueAsInt("KO.sndtime", koTime) + 10;
    koSnd.parse(file, "KO.snd");
    dkoSnd.parse(file, "DKO.snd");
    toSnd.parse(file, "TO.snd");
    // The win item gets a default position but no default text.
    setCentred(winItem, cx, cy, nullptr);
    winItem.parse(file, "win", 1);
    win2Item.parse(file, "win2", 1);
    drawItem.parse(file, "draw", 1);
    winSnd.parse(file, "win.snd");
    loseSnd.parse(file, "lose.snd");
    drawSnd.parse(file, "draw.snd");
    winTextTime = file.parameterValueAsInt("win.time", 60);
    ctrlTime = file.parameterValueAsInt("ctrl.time");
    koSlowTime = file.parameterValueAsInt("slow.time", 60);
    overWaitTime = file.parameterValueAsInt("over.waittime");
    overHitTime = file.parameterValueAsInt("over.hittime", 10);
    overWinTime = file.parameterValueAsInt("over.wintime", 45);
    overTime = file.parameterValueAsInt("over.time", 150);
}

void MWinIcon::parse(MTextFile& file)
{
    // The order fixes the kind numbers: the renderer uses a win's kind as the index into icons. A
    // new kind needs KindCount raised with it.
    static constexpr const char* c_kinds[KindCount] = {"n", "s", "h", "c", "t", "throw", "suicide", "teammate",
                                                       "perfect"};
    for (int side = 0; side < 2; ++side) {
        const int player = side + 1;
        counters[side].parse(file, Key(player, "counter"), 0);
        bg0[side].parse(file, Key(player, "bg0"), 0);
        for (int kind = 0; kind < KindCount; ++kind)
            icons[side][kind].parse(file, Key(player, c_kinds[kind]), 0);
        readPos(file, Key(player, "pos"), posX[side], posY[side]);
        readPos(file, Key(player, "iconoffset"), iconOffsetX[side], iconOffsetY[side]);
    }
    useIconUpTo = file.parameterValueAsInt("useiconupto");
    // Caps the number of single icons, so 12 in the file is stored as 9.
    if (useIconUpTo >= 10)
        useIconUpTo = 9;
}

// The vel flag is only passed on to the animation loaders. The folder of the path becomes the base
// for the file names listed inside.
bool MFightScreen::fromFile(const char* path, bool vel)
{
    MLogger::log("    Opening fight data file %s...", path);
    MFile file;
    MTextFile text;
    if (!file.open(path, "r") || !text.load(file, 0)) {
        MGameSystem::error("Can't open %s\n", path);
        return false;
    }
    MLogger::log("OK\n");
    QByteArray folder;
    MGameSystem::splitFileName(path, &folder, nullptr);
    MLogger::log("    Reading [Files]...");
    if (!readFiles(text, folder.constData(), vel))
        return false;
    MLogger::log("OK\n");
    // FightFx is the one optional section: without it, or without a scale key, the scale stays 1.
    commonFxScale = 1.0f;
    if (text.selectSectionLocalized("FightFx"))
        commonFxScale = text.parameterValueAsFloat("scale", 1.0f);
    if (!readSections(text))
        return false;
    MLogger::log("OK\n");
    return true;
}

// Needs the Files section and leaves another section current when the file holds actions. That
// does no harm, since the caller selects sections by name afterwards.
bool MFightScreen::readFiles(MTextFile& file, const char* folder, bool vel)
{
    if (!file.selectSectionLocalized("Files")) {
        MGameSystem::error("%s", "Missing files info\n");
        return false;
    }
    MGameSystem& system = *g_system;
    const bool soundOn = system.soundOn;
    struct Source
    {
        const char* key;
        const char* missing;
    };
    // The position in this table is the index that loadSource switches on, and 1 and 4 are the two
    // sound files. Reordering the table means changing both places.
    static constexpr Source c_sources[5] = {
        {"sff", "Can't read Files|sff\n"},
        {"snd", "Can't read Files|snd\n"},
        {"fightfx.sff", "Can't read Files|fightfx.sff\n"},
        {"fightfx.air", "Can't read Files|fightfx.air\n"},
        {"common.snd", "Can't read Files|common.snd\n"},
    };
    for (int i = 0; i < 5; ++i) {
        const char* name = file.parameterValue(c_sources[i].key);
        // The key is checked before the sound setting, so a definition without a snd entry fails
        // even when sound is off.
        if (!name) {
            MGameSystem::error("%s", c_sources[i].missing);
            return false;
        }
        const bool sound = i == 1 || i == 4;
        // With sound off neither sound file is opened, and sounds and commonSounds keep the values
        // they had.
        if (sound && !soundOn)
            continue;
        QByteArray resolved;
        if (!system.absoluteFileName(resolved, name, nullptr, folder))
            return false;
        if (!loadSource(i, resolved.constData(), vel)) {
            MGameSystem::error("Can't load %s\n", resolved.constData());
            return false;
        }
    }
    MLogger::log("    Loading fonts...");
    const QByteArray data = system.gamePath("data/");
    const QByteArray fontFolder = system.gamePath("font/");
    // The list ends with null and holds bare pointers into data and fontFolder, so these two
    // arrays must stay alive until the fonts are loaded.
    const char* const folders[] = {folder, system.gameFolder.constData(), data.constData(), fontFolder.constData(),
                                   nullptr};
    MFont::load(file, folders, fonts);
    MLogger::log("OK\n");
    // Fight animations are optional: a definition without action sections leaves the animations
    // member alone. Once there is an action, failing to load them fails the whole file.
    if (hasActions(file)) {
        MLogger::log("    Load fight anim...");
        animations = loadAnimations(&file, vel);
        if (!animations) {
            MGameSystem::error("%s", "Error loading anim in Files\n");
            return false;
        }
        MLogger::log("OK\n");
    }
    return true;
}

// The member is assigned before the result is known, so a failed load leaves null there and
// returns false.
bool MFightScreen::loadSource(int index, const char* path, bool vel)
{
    switch (index) {
    case 0:
        sprites = MSprites::fromFile(path, nullptr);
        return sprites;
    case 1:
        sounds = MSounds::fromFile(path);
        return sounds;
    case 2:
        commonFxSprites = MSprites::fromFile(path, nullptr);
        return commonFxSprites;
    case 3:
        commonFxAnimations = loadAnimations(path, vel);
        return commonFxAnimations;
    default:
        commonSounds = MSounds::fromFile(path);
        return commonSounds;
    }
}

bool MFightScreen::hasActions(MTextFile& file)
{
    // Puts the search back before the first section, as the Files section is current when
    // readFiles calls this.
    file.setCurrentSection(-1);
    return file.nextSection("begin action ") != nullptr;
}

bool MFightScreen::readSections(MTextFile& file)
{
    // The index of an entry is the case number in readSection, so the table, the loop's limit and
    // the switch have to change together.
    static constexpr RequiredSection c_sections[14] = {
        {nullptr, "Lifebar", "Missing lifebar info\n"},
        {"[Turns Lifebar]...", "Turns Lifebar", "Missing turns lifebar info\n"},
        {"[Simul Lifebar]...", "Simul Lifebar", "Missing simul lifebar info\n"},
        {"[Powerbar]...", "Powerbar", "Missing Powerbar info\n"},
        {"\n    [Face]...", "Face", "Missing face info\n"},
        {"[Simul Face]...", "Simul Face", "Missing simul face info\n"},
        {"[Turns Face]...", "Turns Face", "Missing turns face info\n"},
        {"\n    [Name]...", "Name", "Missing name info\n"},
        {"[Simul Name]...", "Simul Name", "Missing simul name info\n"},
        {"[Turns Name]...", "Turns Name", "Missing turns name info\n"},
        {"\n    [Time]...", "Time", "Missing time info\n"},
        {"[Combo]...", "Combo", "Missing combo info\n"},
        {"[Round]...", "Round", "Missing round info\n"},
        {"[WinIcon]...", "WinIcon", "Missing winicon info\n"},
    };
    for (int i = 0; i < 14; ++i) {
        if (c_sections[i].log)
            MLogger::log("%s", c_sections[i].log);
        // Selecting the section first is what lets the parse methods use bare keys such as "pos",
        // which occur in several sections.
        if (!file.selectSectionLocalized(c_sections[i].name)) {
            MGameSystem::error("%s", c_sections[i].missing);
            return false;
        }
        readSection(file, i);
    }
    return true;
}

// Expects the section of this index to be current already.
void MFightScreen::readSection(MTextFile& file, int index)
{
    switch (index) {
    case 0:
        for (int p = 1; p <= 2; ++p)
            lifeBars[p - 1].parse(file, p);
        break;
    case 1:
        for (int p = 1; p <= 4; ++p)
            turnsLifeBars[p - 1].parse(file, p);
        break;
    case 2:
        for (int p = 1; p <= 4; ++p)
            simulLifeBars[p - 1].parse(file, p);
        break;
    case 3:
        readPowerbar(file);
        break;
    case 4:
        faces.parse(file, 1);
        faces.parse(file, 2);
        break;
    case 5:
        for (int p = 1; p <= 4; ++p)
            simulFaces.parse(file, p);
        break;
    // The Turns Face section holds two sets of keys for each side: the active player's face and
    // the waiting teammates.
    case 6:
        for (int p = 1; p <= 2; ++p) {
            turnsFaces.parse(file, p);
            teammates[p - 1].parse(file, p);
        }
        break;
    case 7:
        playerNames.parse(file, 1);
        playerNames.parse(file, 2);
        break;
    case 8:
        for (int p = 1; p <= 4; ++p)
            simulPlayerNames.parse(file, p);
        break;
    case 9:
        for (int p = 1; p <= 4; ++p)
            turnsPlayerNames.parse(file, p);
        break;
    // Without a framespercount key one timer count lasts 60 frames.
    case 10:
        timeBg.parse(file, "bg", 0);
        timeCounter.parse(file, "counter", 0);
        timePos.parse(file, "pos");
        framesPerCount = file.parameterValueAsInt("framespercount", 60);
        break;
    case 11:
        readCombo(file);
        break;
    case 12:
        round.parse(file, MGraphicsSystem::m_screenSize.width, MGraphicsSystem::m_screenSize.height);
        break;
    default:
        winIcon.parse(file);
        break;
    }
}

// Power bars use the life bar's layout with a counter item added. The level sounds level1.snd to
// level10.snd go to index 0 to 9.
void MFightScreen::readPowerbar(MTextFile& file)
{
    for (int p = 1; p <= 2; ++p) {
        powerBars[p - 1].parse(file, p);
        powerCounters[p - 1].parse(file, Key(p, "counter"), 0);
    }
    for (int i = 0; i < 10; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "level%i.snd", i + 1);
        levelSnds[i].parse(file, key);
    }
}

void MFightScreen::readCombo(MTextFile& file)
{
    // A plain "pos" key marks the one-team form, where the second team is derived by mirroring.
    // Without it both teams are read from their own keys.
    if (file.parameterValue("pos")) {
        combos[0].parse(file);
        combos[1] = combos[0].mirrored(MGraphicsSystem::m_screenSize.width);
        return;
    }
    combos[0].parse(file, 1);
    combos[1].parse(file, 2);
}

// Members that were never loaded must be null, as after a partial load or with sound off. The
// pointers are not cleared, so call this once per load.
void MFightScreen::destroy()
{
    if (commonFxSprites)
        commonFxSprites->release();
    if (sprites)
        sprites->release();
    releaseAnimations(commonFxAnimations);
    releaseAnimations(animations);
    for (MFont* font : fonts) {
        if (font)
            font->release();
    }
    if (sounds)
        sounds->release();
    if (commonSounds)
        commonSounds->release();
}

} // namespace Engine
