// Drawing the character select screen: faces, the grid, flashes, cursors, names, the stage,
// the team menus and the mode's title.
#include "engine/screens/mcharselect.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectinfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine {

namespace {

// Indexed directly by game.menuChoice, so the order must match the mode numbers 0 to 8. A new mode
// needs an entry here and a wider range check at the end of render().
constexpr const char* c_modeTitles[9] = {"Arcade",   "Versus Mode",          "Team Arcade",   "Team Versus",
                                         "Team Cooperative", "Survival", "Survival Cooperative", "Training Mode",
                                         "Watch Mode"};

// Top left corner of a cell in unscaled motif coordinates. The step between cells is size plus
// spacing, with the same spacing on both axes: with pos.x 10, a cell width of 27 and a spacing of
// 2, column 3 starts at 10 + 3 * 29 = 97.
MPointF cellCorner(const MSelectInfo& select, int column, int row)
{
    return MPointF{float(select.pos.x + column * (select.cellSize.x + select.cellSpacing)),
                   float(select.pos.y + row * (select.cellSize.y + select.cellSpacing))};
}

void drawItem(const MGameSystem& game, const MMenuItem& item, int layer, MPointF at, MSprites* sprites,
              MAnimations* animations, MPointF scale = MPointF{1, 1})
{
    // The screen is drawn in one pass per layer, and an item takes part only in the pass of its
    // own layer. Callers can therefore submit every item in every pass.
    if (item.layer != layer)
        return;
    item.update(game.sysExplods, sprites, animations, game.motifFonts, at, scale, true);
}

void drawScreenItem(const MGameSystem& game, const MMenuItem& item, int layer, MPointF at)
{
    drawItem(game, item, layer, at, game.motifSprites, game.motifAnimations);
}

// Row-major cell index, or -1 while the slot has no position. With 5 columns, column 2 of row 1
// gives 7. The column must be below select.columns, or the result names a cell of the next row.
int indexOf(const MSelectInfo& select, int column, int row)
{
    return column >= 0 && row >= 0 ? column + row * select.columns : -1;
}

} // namespace

// Called once per layer. Within a layer later draws cover earlier ones, so the order matters:
// faces, grid, flashes, cursors, names and stage, team menus, then the system explod and the
// title.
void MCharSelect::render(const MGameSystem& game, unsigned tick, int layer)
{
    const MSelectInfo& select = *game.selectInfo;
    // Refresh the derived indices first: the faces and renderNames() read shownCellIndex, and the
    // cursor blink compares cellIndex.
    for (int t = 0; t < 2; ++t) {
        for (MSelectSlot& slot : pickSlots[t]) {
            slot.cellIndex = indexOf(select, slot.column, slot.row);
            slot.shownCellIndex = indexOf(select, slot.shownColumn, slot.shownRow);
        }
    }
    // Faces of each team's current pick.
    for (int t = 0; t < 2; ++t) {
        // The last slot in use wins. With slot 0 done and slot 1 choosing, the face is that of
        // slot 1; with no slot in use the team has no face.
        const MSelectSlot* current = nullptr;
        for (const MSelectSlot& slot : pickSlots[t])
            if (slot.state != 0)
                current = &slot;
        const MSelectCell* cell = current ? select.cell(current->shownCellIndex) : nullptr;
        if (!cell || !cell->sprites)
            continue;
        const MMenuItem& face = select.sides[t].face;
        // The cell's own scale applies to animations only, while localScale applies to both kinds.
        // With localScale 0.5 and scale.x 2, an animation is drawn at 1.0 and a still sprite at
        // 0.5.
        const bool animated = face.kind == MMenuItem::Animation;
        const MPointF scale{cell->localScale * (animated ? cell->scale.x : 1.0f),
                            cell->localScale * (animated ? cell->scale.y : 1.0f)};
        drawItem(game, face, layer, MPointF{0, 0}, cell->sprites, cell->animations, scale);
    }
    for (int r = 0; r < select.rows; ++r) {
        for (int c = 0; c < select.columns; ++c) {
            // Dereferenced without a test, so select must hold a cell for every index below rows *
            // columns.
            const MSelectCell& cell = *select.cell(r * select.columns + c);
            const MPointF at = cellCorner(select, c, r);
            // A charIndex of -1 marks an empty cell, whose box appears only when the motif asks
            // for it.
            if (cell.charIndex != -1 || select.showEmptyBoxes)
                drawScreenItem(game, select.cellBg, layer, at);
            // A charIndex of -2 is the random cell. Its icon comes from the motif's sprites, and
            // the portrait offset is added by hand here.
            if (cell.charIndex == -2)
                drawScreenItem(game, select.cellRandom, layer,
                               MPointF{at.x + select.portrait.offset.x, at.y + select.portrait.offset.y});
            if (cell.sprites && !cell.defFile.isEmpty()) {
                const bool animated = select.portrait.kind == MMenuItem::Animation;
                const MPointF scale{cell.localScale * (animated ? cell.scale.x : 1.0f),
                                    cell.localScale * (animated ? cell.scale.y : 1.0f)};
                drawItem(game, select.portrait, layer, at, cell.sprites, cell.animations, scale);
            }
        }
    }
    // The flash is a direct fill that does not go through drawItem(), so the layer test and the
    // motif scale have to be applied here.
    if (layer == 0) {
        const float s = game.motifScale;
        for (const MSelectFlash& flash : flashes) {
            if (flash.timer <= 0)
                continue;
            const MPointF at = cellCorner(select, flash.column, flash.row);
            // Brightness falls with the timer: timer 2 of period 4 gives 127. The max avoids a
            // division by zero, and the min holds a timer longer than its period at 255.
            const unsigned grey = unsigned(std::min(flash.timer * 255 / std::max(flash.period, 1), 255));
            MGraphicsSystem::fillRectAddAlpha(MRect{int(at.x * s), int(at.y * s), int((at.x + select.cellSize.x - 2) * s),
                                                    int((at.y + select.cellSize.y - 2) * s)},
                                              mColor(grey, grey, grey), 256, 256);
        }
    }
    renderCursors(game, tick, layer);
    if (layer == 1) {
        renderNames(game);
        if (stageShown)
            renderStage(game, tick);
    }
    for (int side = 0; side < 2; ++side)
        if (menus[side].active)
            renderTeamMenu(game, side, tick, layer);
    drawScreenItem(game, select.sysExplod0, layer, MPointF{0, 0});
    if (layer == 1 && game.menuChoice >= 0 && game.menuChoice <= 8)
        MGraphicsSystem::drawText(MPoint{select.titleOffset.x, select.titleOffset.y}, select.titleFont,
                                  c_modeTitles[game.menuChoice]);
}

// Draws finished cursors first so that the active ones lie on top. Relies on render() having
// refreshed cellIndex, and stores the glide position back into the slots.
void MCharSelect::renderCursors(const MGameSystem& game, unsigned tick, int layer)
{
    const MSelectInfo& select = *game.selectInfo;
    // Eight entries cover two teams of four slots, so neither list can overflow.
    MSelectSlot* done[8];
    MSelectSlot* choosing[8];
    int doneCount = 0;
    int choosingCount = 0;
    const MSelectSlot* current[2] = {};
    for (int t = 0; t < 2; ++t) {
        for (MSelectSlot& slot : pickSlots[t]) {
            if (slot.state == 2)
                done[doneCount++] = &slot;
            else if (slot.state == 1)
                choosing[choosingCount++] = &slot;
            if (slot.state != 0)
                current[t] = &slot;
        }
    }
    for (int i = 0; i < doneCount; ++i) {
        const MPointF at = cellCorner(select, done[i]->column, done[i]->row);
        drawScreenItem(game, select.sides[done[i]->inputSide].cursorDone, layer, at);
    }
    // Blinking is needed only when both teams' current slots share a cell and one cursor would
    // cover the other.
    const bool blink = select.p2CursorBlink && choosingCount == 2 && current[0] && current[1]
                       && current[0]->cellIndex == current[1]->cellIndex;
    for (int i = 0; i < choosingCount; ++i) {
        MSelectSlot& slot = *choosing[i];
        const MPointF target = cellCorner(select, slot.column, slot.row);
        MPointF at = target;
        if (i == 0) {
            // Each call halves the remaining distance and snaps to the target once less than one
            // unit is left. From 0 to 58 it passes 29, 43.5, 50.75 and so on, landing on the sixth
            // call. A slot not yet placed starts on its target instead of gliding in from 0, 0.
            if (slot.placed) {
                at.x = slot.drawX + (target.x - slot.drawX) / 2;
                at.y = slot.drawY + (target.y - slot.drawY) / 2;
                if (std::fabs(target.x - at.x) < 1)
                    at.x = target.x;
                if (std::fabs(target.y - at.y) < 1)
                    at.y = target.y;
            }
            slot.drawX = at.x;
            slot.drawY = at.y;
            slot.placed = true;
        }
        // Only cursors driven by side 1 blink, in phases of four ticks. If side 1 drives both,
        // they hide in opposite phases, so one of them is visible at any tick.
        const bool hidden = blink && slot.inputSide == 1 && ((tick & 0x4) ? i == 0 : i == 1);
        if (!hidden)
            drawScreenItem(game, select.sides[slot.inputSide].cursorActive, layer, at);
    }
}

void MCharSelect::renderNames(const MGameSystem& game) const
{
    const MSelectInfo& select = *game.selectInfo;
    for (int t = 0; t < 2; ++t) {
        const MSelectInfo::Side& side = select.sides[t];
        MPoint at{side.nameOffset.x, side.nameOffset.y};
        for (const MSelectSlot& slot : pickSlots[t]) {
            const MSelectCell* cell = select.cell(slot.shownCellIndex);
            // A slot without a shown cell takes no room in the list, whereas an empty cell below
            // draws nothing but still advances the position.
            if (slot.shownCellIndex < 0 || !cell)
                continue;
            if (cell->charIndex != -1)
                MGraphicsSystem::drawText(at, side.nameFont, cell->displayName[0] ? cell->displayName : "Random");
            at.x += side.nameSpacing.x;
            at.y += side.nameSpacing.y;
        }
    }
}

void MCharSelect::renderStage(const MGameSystem& game, unsigned tick) const
{
    const MSelectInfo& select = *game.selectInfo;
    char text[160];
    // Both -1 and an index past the end read as random, which keeps the lookup below within the
    // list. The printed number is one-based, so index 0 shows as "Stage 1".
    if (stageIndex == -1 || stageIndex >= int(select.stages.size()))
        std::snprintf(text, sizeof text, "Stage: Random");
    else
        std::snprintf(text, sizeof text, "Stage %i: %s", stageIndex + 1,
                      select.stages[std::size_t(stageIndex)].displayName.constData());
    // A confirmed stage keeps a steady font; until then two fonts alternate every two ticks.
    const MFontItem& font = stageDone ? select.stageDoneFont : (tick & 0x2) ? select.stageActive2Font : select.stageActiveFont;
    MGraphicsSystem::drawText(MPoint{select.stagePos.x, select.stagePos.y}, font, text);
}

void MCharSelect::renderTeamMenu(const MGameSystem& game, int side, unsigned tick, int layer) const
{
    const MTeamMenuState& menu = menus[side];
    // The look follows the team being configured, not the side operating the menu. A side setting
    // up its opponent gets the menu at the opponent's place, with the enemy title.
    const MTeamMenuItem& look = game.selectInfo->sides[menu.menuTeam].teamMenu;
    const MPointF pos{float(look.pos.x), float(look.pos.y)};
    drawScreenItem(game, look.bg, layer, pos);
    drawScreenItem(game, menu.menuTeam == side ? look.selfTitle : look.enemyTitle, layer, pos);
    MPoint at{look.pos.x + look.itemOffset.x, look.pos.y + look.itemOffset.y};
    for (int i = 0; i < menu.itemCount; ++i) {
        const MTeamMenuState::Item& item = menu.items[i];
        const bool active = i == menu.current;
        if (active)
            drawScreenItem(game, look.itemCursor, layer, MPointF{float(at.x), float(at.y)});
        const MFontItem& font = active ? ((tick & 0x2) ? look.itemActive2Font : look.itemActiveFont) : look.itemFont;
        MGraphicsSystem::drawText(at, font, item.label);
        MPointF icon{float(at.x), float(at.y)};
        // One icon per possible value, filled up to the current one: value 2 of 4 draws two filled
        // and two empty icons. An item with maxValue 0 has none.
        for (int n = 0; n < item.maxValue; ++n) {
            drawScreenItem(game, n < item.value ? look.valueIcon : look.valueEmptyIcon, layer, icon);
            icon.x += look.valueSpacing.x;
            icon.y += look.valueSpacing.y;
        }
        at.x += look.itemSpacing.x;
        at.y += look.itemSpacing.y;
    }
}

} // namespace Engine
