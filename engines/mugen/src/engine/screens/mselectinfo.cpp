/*
 * Reads the select screen's layout from the current section, then allocates the grid of cells
 * whose portraits are filled in later. parse reads the shared keys itself and calls readSide once
 * for each player, whose keys differ only in the "p1." or "p2." prefix. The cells hold raw
 * pointers to their portrait assets, so releasePortraits has to run before the array goes; destroy
 * keeps that order for both parse and the destructor. cursorForChar turns a position in the row by
 * row array back into a column and a row.
 */
#include "engine/screens/mselectinfo.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mfightscreen.h"

#include <cstdio>
#include <new>

namespace Engine {

namespace {

// Times of zero or less become 1, so the stored fade and switch times are at least 1.
int atLeastOne(int value)
{
    return value <= 0 ? 1 : value;
}

// A menu item that names nothing becomes the sprite.
void defaultToSprite(MMenuItem& item, int group, int index)
{
    if (item.hasKind())
        return;
    item.kind = MMenuItem::Sprite;
    item.spriteGroup = group;
    item.spriteIndex = index;
}

} // namespace

MSelectInfo::~MSelectInfo()
{
    destroy();
}

bool MSelectInfo::parse(MTextFile& file)
{
    // The old grid goes before rows and columns are read again, because releasePortraits still
    // counts the old cells with them.
    destroy();
    fadeInTime = atLeastOne(file.parameterValueAsInt("fadein.time"));
    fadeOutTime = atLeastOne(file.parameterValueAsInt("fadeout.time"));
    rows = file.parameterValueAsInt("rows");
    columns = file.parameterValueAsInt("columns");
    wrapping = file.parameterValueAsInt("wrapping") != 0;
    pos.parse(file, "pos");
    showEmptyBoxes = file.parameterValueAsBool("showemptyboxes");
    moveOverEmptyBoxes = file.parameterValueAsBool("moveoveremptyboxes");
    // The key gives the row first, then the column: "1,3" starts at row 1, column 3.
    file.parameterVariadicValue("p1.cursor.startcell", "%i,%i", &sides[0].startRow, &sides[0].startColumn);
    file.parameterVariadicValue("p2.cursor.startcell", "%i,%i", &sides[1].startRow, &sides[1].startColumn);
    p2CursorBlink = file.parameterValueAsBool("p2.cursor.blink");
    cellSize.parse(file, "cell.size");
    cellSpacing = file.parameterValueAsInt("cell.spacing");
    portrait.parse(file, "portrait", 0);
    defaultToSprite(portrait, 9000, 0);
    titleOffset.parse(file, "title.offset");
    titleFont.parse(file, "title.font");
    sides[0].cursorMoveSnd.parse(file, "p1.cursor.move.snd");
    sides[1].cursorMoveSnd.parse(file, "p2.cursor.move.snd");
    sides[0].cursorDoneSnd.parse(file, "p1.cursor.done.snd");
    sides[1].cursorDoneSnd.parse(file, "p2.cursor.done.snd");
    sides[0].randomMoveSnd.parse(file, "p1.random.move.snd");
    sides[1].randomMoveSnd.parse(file, "p2.random.move.snd");
    randomMoveSndCancel = file.parameterValueAsBool("random.move.snd.cancel");
    stageMoveSnd.parse(file, "stage.move.snd");
    stageDoneSnd.parse(file, "stage.done.snd");
    cancelSnd.parse(file, "cancel.snd");
    cellBg.parse(file, "cell.bg", 0);
    cellRandom.parse(file, "cell.random", 0);
    cellRandomSwitchTime = atLeastOne(file.parameterValueAsInt("cell.random.switchtime"));
    stagePos.parse(file, "stage.pos");
    stageActiveFont.parse(file, "stage.active.font");
    stageActive2Font.parse(file, "stage.active2.font");
    stageDoneFont.parse(file, "stage.done.font");
    teamMenuMoveWrapping = file.parameterValueAsInt("teammenu.move.wrapping") != 0;
    readSide(file, 0);
    readSide(file, 1);
    sysExplod0.parse(file, "sysexplod0", 0);
    // One negative count empties both, so the product cast to size_t cannot wrap to a huge size. A
    // count of 0 is valid and gives a grid without cells.
    if (rows < 0 || columns < 0)
        rows = columns = 0;
    cells.reset(new (std::nothrow) MSelectCell[std::size_t(rows) * std::size_t(columns)]);
    if (!cells) {
        // With both counts at 0, cellCount is 0 and cell() returns null for any index.
        rows = columns = 0;
        MGameSystem::error("%s", "Out of memory\n");
        return false;
    }
    return true;
}

void MSelectInfo::readSide(MTextFile& file, int side)
{
    Side& s = sides[side];
    char key[64];
    // The keys share one buffer, so a returned key holds only until the next keyOf call. Side 0
    // with "face" gives "p1.face".
    const auto keyOf = [&key, side](const char* name) {
        std::snprintf(key, sizeof key, "p%i.%s", side + 1, name);
        return key;
    };
    s.cursorActive.parse(file, keyOf("cursor.active"), 0);
    s.cursorDone.parse(file, keyOf("cursor.done"), 0);
    s.face.parse(file, keyOf("face"), 0);
    defaultToSprite(s.face, 9000, 1);
    s.nameFont.parse(file, keyOf("name.font"));
    s.nameOffset.parse(file, keyOf("name.offset"));
    // Set on each read, since parse reads over the current values and would otherwise keep those
    // of an earlier section.
    s.nameSpacing = MIntPair{0, 14};
    s.nameSpacing.parse(file, keyOf("name.spacing"));
    s.teamMenu.parse(file, keyOf("teammenu"));
}

void MSelectInfo::cursorForChar(int charIndex, MPoint& point) const
{
    for (int i = 0; i < cellCount(); ++i) {
        if (cells[i].charIndex == charIndex) {
            // With 5 columns, index 7 is column 2 of row 1. The loop body runs only when cellCount
            // is above 0, so columns is not 0 here.
            point.x = i % columns;
            point.y = i / columns;
            return;
        }
    }
}

void MSelectInfo::releasePortraits()
{
    // The cells are tested too, because rows and columns keep their values after destroy has freed
    // the array.
    for (int i = 0; cells && i < cellCount(); ++i) {
        MSelectCell& cell = cells[i];
        if (cell.sprites)
            cell.sprites->release();
        // Cleared so that a second call, such as destroy after loadAssets, does not release the
        // same assets twice.
        cell.sprites = nullptr;
        releaseAnimations(cell.animations);
        cell.animations = nullptr;
        cell.charIndex = -1;
    }
}

void MSelectInfo::destroy()
{
    releasePortraits();
    cells.reset();
}

} // namespace Engine
