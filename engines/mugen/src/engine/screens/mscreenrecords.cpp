/*
 * Reads the sections of a screenpack into the records that the screens use. Each parse takes its
 * keys from the given text file, and where a field has a default, it is either passed along with
 * the key or stored in the field before the read that may replace it, so that order must be kept.
 * Items, fonts, sounds and positions read themselves through their own parse, often under a key
 * that Key joins from a prefix and a name.
 */
#include "engine/screens/mscreenrecords.h"

#include "engine/platform/mtextfile.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>

namespace Engine {

// The names shown when the screenpack gives none. Entry i belongs to entry i of c_titleItemWords,
// and both tables must be full: a short one would end in null pointers that are then printed with
// %s.
const char* const c_titleItemNames[MTitleScreen::ItemCount] = {
    "Arcade", "VS Mode", "Team Arcade", "Team Versus", "Team Co-op", "Survival",
    "Survival Co-op", "Training", "Watch", "Options", "Exit",
};

namespace {

// The last part of each item's key, which can differ from the shown name: "VS Mode" is read from
// "menu.itemname.versus".
const char* const c_titleItemWords[MTitleScreen::ItemCount] = {
    "arcade", "versus", "teamarcade", "teamversus", "teamcoop", "survival",
    "survivalcoop", "training", "watch", "options", "exit",
};

// "<prefix>.<name>" in a buffer of its own.
struct Key
{
    // Key("p1", "pos") gives "p1.pos"; a result over 255 characters is cut.
    Key(const char* prefix, const char* name) { std::snprintf(text, sizeof text, "%s.%s", prefix, name); }
    // Lets a temporary Key be passed straight as a key. Its text lasts until the end of the full
    // expression, so the pointer must not be kept beyond the call.
    operator const char*() const { return text; } // NOLINT
    char text[256];
};

int atLeastOne(int value)
{
    return value < 1 ? 1 : value;
}

void readFades(MTextFile& file, std::int32_t& fadeIn, std::int32_t& fadeOut, int defaultTime)
{
    fadeIn = file.parameterValueAsInt("fadein.time", defaultTime);
    fadeOut = file.parameterValueAsInt("fadeout.time", defaultTime);
}

void readSounds(MTextFile& file, MSoundRef& move, MSoundRef& done, MSoundRef& cancel)
{
    move.parse(file, "cursor.move.snd");
    done.parse(file, "cursor.done.snd");
    cancel.parse(file, "cancel.snd");
}

// A text value as written, unquoted and unescaped, cut to the buffer.
void readName(MTextFile& file, const char* key, char* buffer, std::size_t size)
{
    // Without the key the buffer is left alone, so the name the caller put there stands.
    const char* value = file.parameterValue(key);
    if (!value)
        return;
    // The escapes are expanded in place, so this works on a copy. Expanding before the cut to the
    // final size keeps that cut from splitting an escape sequence.
    char whole[1024];
    std::snprintf(whole, sizeof whole, "%s", value);
    MTextFile::expandEscapedString(whole);
    // Leaves a byte for the terminator: a buffer of 32 takes at most 31 characters. The size must
    // not be 0, as size - 1 would wrap round.
    const std::size_t length = qMin(std::strlen(whole), size - 1);
    std::memcpy(buffer, whole, length);
    buffer[length] = 0;
}

} // namespace

void MIntPair::parse(MTextFile& file, const char* key)
{
    file.parameterVariadicValue(key, "%i,%i", &x, &y);
}

bool MTitleScreen::parse(MTextFile& file)
{
    // A fade of 0 or less becomes 1 tick here; the other screens take their times as read.
    fadeInTime = atLeastOne(file.parameterValueAsInt("fadein.time"));
    fadeOutTime = atLeastOne(file.parameterValueAsInt("fadeout.time"));
    readSounds(file, cursorMoveSnd, cursorDoneSnd, cancelSnd);
    menuPos = MIntPair{159, 158};
    menuPos.parse(file, "menu.pos");
    itemFont.parse(file, "menu.item.font");
    itemActiveFont.parse(file, "menu.item.active.font");
    // Only y gets a default of its own; x keeps what the record held.
    itemSpacing.y = 13;
    itemSpacing.parse(file, "menu.item.spacing");
    for (int i = 0; i < ItemCount; ++i) {
        // The default goes in first because readName writes only when the key exists.
        std::snprintf(itemNames[i], sizeof itemNames[i], "%s", c_titleItemNames[i]);
        readName(file, Key("menu.itemname", c_titleItemWords[i]), itemNames[i], sizeof itemNames[i]);
    }
    windowMargins[0] = 12;
    windowMargins[1] = 8;
    file.parameterVariadicValue("menu.window.margins.y", "%i,%i", &windowMargins[0], &windowMargins[1]);
    visibleItems = file.parameterValueAsInt("menu.window.visibleitems", 5);
    boxCursorVisible = file.parameterValueAsInt("menu.boxcursor.visible", 1) != 0;
    // Two corners as x, y pairs: the default box runs from -32 to 32 across and from -10 to 2
    // down, 64 by 12.
    const std::int32_t coords[4] = {-32, -10, 32, 2};
    std::memcpy(boxCursorCoords, coords, sizeof coords);
    file.parameterVariadicValue("menu.boxcursor.coords", "%i,%i,%i,%i", &boxCursorCoords[0], &boxCursorCoords[1],
                                &boxCursorCoords[2], &boxCursorCoords[3]);
    return true;
}

bool MOptionScreen::parse(MTextFile& file)
{
    readFades(file, fadeInTime, fadeOutTime, 10);
    readSounds(file, cursorMoveSnd, cursorDoneSnd, cancelSnd);
    title.parse(file, "title", 0);
    return true;
}

// The prefix is put before every key, so the same code can read menus that differ only in their
// prefix.
bool MTeamMenuItem::parse(MTextFile& file, const char* prefix)
{
    pos.parse(file, Key(prefix, "pos"));
    bg.parse(file, Key(prefix, "bg"), 0);
    selfTitle.parse(file, Key(prefix, "selftitle"), 0);
    enemyTitle.parse(file, Key(prefix, "enemytitle"), 0);
    moveSnd.parse(file, Key(prefix, "move.snd"));
    valueSnd.parse(file, Key(prefix, "value.snd"));
    doneSnd.parse(file, Key(prefix, "done.snd"));
    itemOffset.parse(file, Key(prefix, "item.offset"));
    itemFont.parse(file, Key(prefix, "item.font"));
    itemActiveFont.parse(file, Key(prefix, "item.active.font"));
    itemActive2Font.parse(file, Key(prefix, "item.active2.font"));
    itemSpacing.parse(file, Key(prefix, "item.spacing"));
    itemCursor.parse(file, Key(prefix, "item.cursor"), 0);
    valueIcon.parse(file, Key(prefix, "value.icon"), 0);
    valueSpacing.parse(file, Key(prefix, "value.spacing"));
    valueEmptyIcon.parse(file, Key(prefix, "value.empty.icon"), 0);
    return true;
}

bool MVersusScreen::parse(MTextFile& file)
{
    time = file.parameterValueAsInt("time");
    fadeInTime = file.parameterValueAsInt("fadein.time");
    fadeOutTime = file.parameterValueAsInt("fadeout.time");
    // Falls back to the time read above, so time must be read first.
    bgStopTime = file.parameterValueAsInt("bg.stop.time", time);
    for (int i = 0; i < 2; ++i) {
        char prefix[32];
        // Sides count from 0 in the array and from 1 in the keys: sides[0] reads "p1" and sides[1]
        // "p2".
        std::snprintf(prefix, sizeof prefix, "p%i", i + 1);
        Side& side = sides[i];
        // When the portrait's own parse reports failure, it becomes sprite 9000, 1 with side 2
        // mirrored by a facing of -1. Position and scale are then read here, the scale starting
        // from 1 so that a missing key does not leave the sprite without size.
        if (!side.portrait.parse(file, prefix, 0)) {
            side.portrait.kind = MMenuItem::Sprite;
            side.portrait.spriteGroup = 9000;
            side.portrait.spriteIndex = 1;
            side.portrait.facing = i == 0 ? 1 : -1;
            side.portrait.scale = MPointF{1.0f, 1.0f};
            file.parameterVariadicValue(Key(prefix, "pos"), "%f,%f", &side.portrait.offset.x, &side.portrait.offset.y);
            file.parameterVariadicValue(Key(prefix, "scale"), "%f,%f", &side.portrait.scale.x, &side.portrait.scale.y);
        }
        side.nameFont.parse(file, Key(prefix, "name.font"));
        side.namePos.parse(file, Key(prefix, "name.offset"));
        // Both keys fill the same field; name.pos is read last, so it wins over name.offset.
        side.namePos.parse(file, Key(prefix, "name.pos"));
        side.nameSpacing.parse(file, Key(prefix, "name.spacing"));
    }
    match.parse(file, "match", 0);
    loading.parse(file, "loading", 0);
    return true;
}

bool MVictoryScreen::parse(MTextFile& file)
{
    enabled = file.parameterValueAsBool("enabled");
    // 150 ticks unless the section says otherwise.
    time = file.parameterValueAsInt("time", 150);
    fadeInTime = file.parameterValueAsInt("fadein.time");
    fadeOutTime = file.parameterValueAsInt("fadeout.time");
    portrait.parse(file, "p1", 0);
    nameFont.parse(file, "p1.name.font");
    namePos.parse(file, "p1.name.offset");
    winQuote.parse(file, "winquote", 0);
    return true;
}

bool MDemoMode::parse(MTextFile& file)
{
    introWaitCycles = file.parameterValueAsInt("intro.waitcycles");
    // When the demo is not enabled, titleWaitTime keeps the value the record already had. That
    // value is also the default here, so enabling the demo without the key changes nothing.
    if (file.parameterValueAsBool("enabled"))
        titleWaitTime = file.parameterValueAsInt("title.waittime", titleWaitTime);
    selectEnabled = file.parameterValueAsBool("select.enabled");
    versusEnabled = file.parameterValueAsBool("vsscreen.enabled");
    fightEndTime = file.parameterValueAsInt("fight.endtime");
    fightPlayBGM = file.parameterValueAsBool("fight.playbgm");
    fightStopBGM = file.parameterValueAsBool("fight.stopbgm");
    fightBarsDisplay = file.parameterValueAsBool("fight.bars.display");
    debugInfo = file.parameterValueAsBool("debuginfo");
    return true;
}

bool MContinueScreen::parse(MTextFile& file)
{
    enabled = file.parameterValueAsBool("enabled");
    pos = MIntPair{159, 40};
    pos.parse(file, "pos");
    continueItem.parse(file, "continue", 0);
    // Each answer has two items, one plain and one active, read from keys of their own.
    yes.parse(file, "yes", 0);
    no.parse(file, "no", 0);
    yesActive.parse(file, "yes.active", 0);
    noActive.parse(file, "no.active", 0);
    return true;
}

bool MSceneScreen::parse(MTextFile& file)
{
    enabled = file.parameterValueAsBool("enabled");
    // The size is passed along so that a long path stays within the record's buffer.
    file.parameterValueAsString("storyboard", storyboard, sizeof storyboard);
    return true;
}

bool MWinScreen::parse(MTextFile& file)
{
    enabled = file.parameterValueAsBool("enabled");
    winText.parse(file, "wintext", 0);
    poseTime = file.parameterValueAsInt("pose.time");
    fadeInTime = file.parameterValueAsInt("fadein.time");
    fadeOutTime = file.parameterValueAsInt("fadeout.time");
    return true;
}

bool MSurvivalScreen::parse(MTextFile& file)
{
    enabled = file.parameterValueAsBool("enabled");
    winsText.parse(file, "winstext", 0);
    // The results screen ends when its frame count equals this time.
    showTime = file.parameterValueAsInt("show.time");
    fadeInTime = file.parameterValueAsInt("fadein.time");
    fadeOutTime = file.parameterValueAsInt("fadeout.time");
    // MResultData::poseFor compares the wins with this number: reaching it is enough for the
    // winning pose.
    roundsToWin = file.parameterValueAsInt("roundstowin");
    return true;
}

} // namespace Engine
