// The character select screen: each side runs its program of steps; what it builds (teams,
// stage, ladder, palettes) goes to the game when the screen is confirmed.
#include "engine/screens/mcharselect.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/marcadeladder.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/mlogger.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {

// The confirm mask covers bits 4 to 10. runChoice reads the first six of them, 0x10 to 0x200, as
// palette buttons; 0x400 confirms a menu or a stage but picks no character.
constexpr int c_up = 0x1, c_right = 0x2, c_down = 0x4, c_left = 0x8;
constexpr int c_confirm = 0x7F0;
constexpr int c_escapeKey = 0x01000000;

constexpr auto dataOf = &screenData<MCharSelect>;
// The sides' own sound items: above the ids of anonymous sounds (their item numbers) and
// below the players' channels.
constexpr int c_randomMoveChannel = 900;

int draw(MGameSystem& game, int count)
{
    std::int32_t index = 0;
    game.rng.drawIndex(count, index);
    return index;
}

// In demo mode the screen plays itself: menus, cursors and picks are driven by random draws and
// timers, and a key press ends it.
bool automaticRun(const MGameSystem& game)
{
    return game.motif && game.motif->demoActive;
}

int characterCount(const MGameSystem& game)
{
    return game.characters ? game.characters->count : 0;
}

MSelectCell* cellAt(const MSelectInfo& select, int column, int row)
{
    if (column < 0 || row < 0 || column >= select.columns || row >= select.rows)
        return nullptr;
    // Cells are stored row by row: with 5 columns, row 2 and column 3 give cell 13. Without the
    // test above, a column past the edge would silently name a cell of the next row.
    return select.cell(row * select.columns + column);
}

// With the cancel option each new random move sound cuts the side's previous one.
void playRandomMoveSound(const MGameSystem& game, const MSelectInfo& select, int side)
{
    const MSoundRef& sound = select.sides[side].randomMoveSnd;
    // A fixed channel for each side, 900 or 901, is what makes the new sound replace the old one.
    // This branch must test for a negative group itself, as it bypasses the sound's own play.
    if (!select.randomMoveSndCancel)
        sound.play(game.motifSounds);
    else if (sound.group >= 0)
        MSoundSystem::play(c_randomMoveChannel + side, game.motifSounds, sound.group, sound.index, 100.0f, 0.0f, false);
}

bool occupied(const MSelectInfo& select, int column, int row)
{
    const MSelectCell* cell = cellAt(select, column, row);
    // Only -1 means empty. The random cell, -2, counts as occupied, so the cursor can stop on it.
    return cell && cell->charIndex != -1;
}

MSelectStep choiceStep(int team, int mode, int count, int simulMode = 0)
{
    MSelectStep s;
    s.kind = MSelectStep::Choice;
    s.team = team;
    s.mode = mode;
    s.count = count;
    s.simulMode = simulMode;
    return s;
}

MSelectStep computerStep(int team, int mode, int count, int simulMode = 0)
{
    MSelectStep s = choiceStep(team, mode, count, simulMode);
    s.kind = MSelectStep::Computer;
    return s;
}

MSelectStep menuStep(int items, int start, int team)
{
    MSelectStep s;
    s.kind = MSelectStep::TeamMenu;
    s.menuItems = items;
    s.menuStartItem = start;
    s.menuTeam = team;
    return s;
}

MSelectStep kindStep(MSelectStep::Kind kind)
{
    MSelectStep s;
    s.kind = kind;
    return s;
}

// A program from its steps after the leading no-ops; each menu configures the step after it.
void setProgram(MCharSelect::Program& program, int noOps, std::initializer_list<MSelectStep> steps)
{
    program = MCharSelect::Program();
    // The first steps stay as default steps, which runStep finishes at once. With one no-op the
    // first real step sits at index 1.
    int n = noOps;
    for (const MSelectStep& step : steps)
        program.steps[n++] = step;
    program.stepCount = n;
    // next points into this same array, so the links are set after the steps are copied in.
    // Copying a finished program elsewhere would leave its menus configuring the old one's steps.
    for (int i = 0; i + 1 < n; ++i)
        if (program.steps[i].kind == MSelectStep::TeamMenu)
            program.steps[i].next = &program.steps[i + 1];
}

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system, *loop);
    return true;
}

bool deinit(MCommonLoop* loop)
{
    MCharSelect* data = dataOf(loop);
    // The hand-over to the game must come before the screen's data are freed.
    data->deinit(*g_system, *loop);
    freeScreenData<MCharSelect>(loop);
    MLogger::log("End of character selection screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    dataOf(loop)->postInput(*g_system, *loop);
    return true;
}

bool postFrame(MCommonLoop* loop)
{
    dataOf(loop)->postFrame();
    return true;
}

void renderLayer0(MCommonLoop* loop)
{
    dataOf(loop)->render(*g_system, unsigned(loop->frameCount), 0);
}

void renderLayer1(MCommonLoop* loop)
{
    dataOf(loop)->render(*g_system, unsigned(loop->frameCount), 1);
}

const struct
{
    int bit;
    MTeamMenuState::Item item;
} c_menuItems[4] = {
    {MSelectStep::SingleBit, {0, "Single", -1, 0, -1}},
    {MSelectStep::SimulBit, {1, "Simul", 2, 2, 2}},
    {MSelectStep::TagBit, {2, "Tag", 2, 2, 2}},
    {MSelectStep::TurnsBit, {3, "Turns", 2, 2, 4}},
};

} // namespace

bool charSelectionCommonLoop(MCommonLoop& loop)
{
    return startScreenLoop<MCharSelect>(loop, MCommonLoop::CharSelect, 10, 10,
                                        {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1});
}

void MCharSelect::buildPrograms(MGameSystem& game, int mode, int startSide)
{
    // The starting side is t and the other one o. Modes 1 and 3 give each side its own program. In
    // the other modes the starting side works through the steps of both teams, and the empty
    // program of the other side counts as done from the first frame.
    const int t = startSide;
    const int o = 1 - startSide;
    const int all = MSelectStep::SingleBit | MSelectStep::SimulBit | MSelectStep::TurnsBit;
    const int pair = MSelectStep::SingleBit | MSelectStep::SimulBit;
    const MSelectStep stage = kindStep(MSelectStep::Stage);
    const MSelectStep end = kindStep(MSelectStep::End);
    programs[0] = programs[1] = Program();
    Program& own = programs[t];
    switch (mode) {
    case 0:
        setProgram(own, 1, {choiceStep(t, 0, 1), computerStep(o, 0, 1), end});
        // Stored from 1, with 0 for no human side. That makes teams[2 - humanSide] the opponent:
        // human side 1 gives index 1, human side 2 index 0.
        game.humanSide = t + 1;
        break;
    case 1:
        setProgram(programs[0], 1, {choiceStep(0, 0, 1), stage, end});
        setProgram(programs[1], 4, {choiceStep(1, 0, 1), stage, end});
        break;
    case 2:
        // The count and mode written here are starting values: the menu in front of each step
        // overwrites them with the item chosen. The opponent's menu is also worked by the starting
        // side.
        setProgram(own, 1, {menuStep(all, 1, t), choiceStep(t, 1, 2, 0), menuStep(all, 1, o), computerStep(o, 1, 2, 2), end});
        game.humanSide = t + 1;
        break;
    case 3:
        setProgram(programs[0], 1, {menuStep(all, 1, 0), choiceStep(0, 1, 2, 0), stage, end});
        setProgram(programs[1], 5, {menuStep(all, 1, 1), choiceStep(1, 1, 2, 2), stage, end});
        break;
    case 4:
        setProgram(own, 1, {choiceStep(t, 1, 2, 1), menuStep(all, 1, o), computerStep(o, 1, 2, 2), end});
        game.humanSide = t + 1;
        break;
    case 5:
    // Modes 5 and 6 differ in the player's own team: 5 asks with a menu, 6 fixes a pair in which
    // the second pick belongs to the other side's controller. The opponent's menu leaves out Turns
    // in both.
    case 6:
        if (mode == 5)
            setProgram(own, 1, {menuStep(all, 0, t), choiceStep(t, 1, 2, 0), menuStep(pair, 0, o),
                                computerStep(o, 1, 2, 2), stage, end});
        else
            setProgram(own, 1, {choiceStep(t, 1, 2, 1), menuStep(pair, 0, o), computerStep(o, 1, 2, 2), stage, end});
        game.matchMode = 1;
        game.survivalSide = t + 1;
        break;
    case 7:
        // Both choices stand in one program, so the starting side picks its own character and then
        // the opponent's.
        setProgram(own, 1, {choiceStep(t, 0, 1), choiceStep(o, 0, 1), stage, end});
        game.matchMode = 3;
        break;
    case 8:
        setProgram(own, 1, {menuStep(all, 0, t), choiceStep(t, 0, 1), menuStep(all, 0, o), choiceStep(o, 0, 1), stage, end});
        game.matchMode = 2;
        break;
    default:
        // The title's Options and anything past it: no program, the screen ends at once.
        break;
    }
}

void MCharSelect::init(MGameSystem& game, MCommonLoop& loop)
{
    const MMotif& motif = *game.motif;
    const MSelectInfo& select = *game.selectInfo;
    // For motif versions below this bound, a face offset beyond 320 by 240 is taken as a sign of
    // doubled coordinates and the scale is halved. The flag is kept because deinit has to double
    // the scale again.
    if (std::uint32_t(motif.version) < 0x1000000u) {
        for (const MSelectInfo::Side& side : select.sides)
            halvedScale = halvedScale || side.face.offset.x > 320 || side.face.offset.y > 240;
        if (halvedScale)
            game.motifScale /= 2;
    }
    stageIndex = -1;
    // Cleared before buildPrograms, which sets these fields just for the modes that use them;
    // afterwards the reset would wipe its work, and without it values of the previous mode would
    // remain.
    game.humanSide = 0;
    game.survivalSide = 0;
    game.matchMode = 0;
    buildPrograms(game, game.menuChoice, game.startSide);
    for (MTeam& team : teams) {
        team.memberCount = 0;
        team.charTotal = 0;
    }
    // Gives every character its full set of palettes back, since confirmPick reserves one with
    // each pick.
    if (game.characters) {
        for (int i = 0; i < game.characters->count; ++i)
            game.characters->chars[i].freePalettes = game.characters->chars[i].availablePalettes;
        MLogger::log("Unreserved all palettes\n");
    }
    loop.screenBG = motif.selectBG;
    loop.scale = game.motifScale;
    loop.bgm = motif.selectBGM;
    game.startFadeIn(select.fadeInTime);
    MLogger::log("Character selection screen init\n");
}

void MCharSelect::postInput(MGameSystem& game, MCommonLoop& loop)
{
    int buttons = loop.buttons;
    if (automaticRun(game)) {
        // In the demo a key, or a joystick key without bit 0x100, leaves the screen. The buttons
        // are cleared so that the same press does not also steer a menu.
        if (loop.keyboardKey || (loop.joystickKey && !(loop.joystickKey & 0x100))) {
            buttons = 0;
            loop.escape = true;
        }
    } else if (loop.keyboardKey == c_escapeKey || g_quit) {
        loop.escape = true;
    }
    for (int side = 0; side < 2; ++side) {
        Program& program = programs[side];
        // Steps that finish are followed by the next one within the same frame; the loop stops at
        // the first step that reports it still needs time. No-ops therefore cost no frame.
        while (program.currentStep < program.stepCount) {
            const bool entering = program.stepEntered;
            program.stepEntered = false;
            // A side sees the buttons only when the input came from its player; otherwise its step
            // still runs, with no buttons, to keep timers and animation going.
            const int own = loop.inputPlayer == side ? buttons : 0;
            if (!runStep(game, loop, side, program.steps[program.currentStep], entering, own))
                break;
            ++program.currentStep;
            program.stepEntered = true;
            program.stepTicks = 0;
            // The press that ended a step must not drive the next one in the same frame, or one
            // confirm would run through a menu and the choice behind it.
            buttons = 0;
        }
        sideDone[side] = program.currentStep >= program.stepCount;
        // Counted after the step has run, so a step sees 0 ticks in its first frame.
        ++program.stepTicks;
    }
    // endState goes from 0 while choosing, to 1 while the last flashes run out, to 2 when the fade
    // may start. postFrame makes the second move.
    if (sideDone[0] && sideDone[1] && endState == 0)
        endState = 1;
    cancelled = loop.escape;
    // loop.ended keeps the fade from being started again in each following frame.
    if ((endState == 2 || cancelled) && !loop.ended) {
        const int fadeOut = game.selectInfo->fadeOutTime;
        game.fade(true, fadeOut);
        loop.ended = true;
        loop.endCountdown = fadeOut;
    }
}

void MCharSelect::postFrame()
{
    for (MSelectFlash& flash : flashes)
        if (flash.timer > 0)
            --flash.timer;
    // Runs after the timers have been lowered, so the screen waits until neither flash is visible
    // any more.
    if (endState == 1 && flashes[0].timer <= 0 && flashes[1].timer <= 0)
        endState = 2;
}

bool MCharSelect::runStep(MGameSystem& game, MCommonLoop& loop, int side, MSelectStep& step, bool entering,
                          int buttons)
{
    const bool automatic = automaticRun(game);
    // True means the step is finished and postInput may go on. The default covers the no-ops and
    // the End step.
    switch (step.kind) {
    case MSelectStep::TeamMenu:
        return runTeamMenu(game, side, step, entering, buttons, automatic);
    case MSelectStep::Choice:
        return runChoice(game, loop, side, step, entering, buttons, automatic);
    case MSelectStep::Computer:
        return runComputer(step);
    case MSelectStep::Stage:
        return runStage(game, buttons, entering, automatic);
    default:
        return true;
    }
}

bool MCharSelect::runTeamMenu(MGameSystem& game, int side, MSelectStep& step, bool entering, int buttons,
                              bool automatic)
{
    // The state belongs to the side running the step, but the look and the remembered choice to
    // the team being set up. They differ when one side also chooses the opponent's team.
    MTeamMenuState& menu = menus[side];
    MSelectInfo::Side& record = game.selectInfo->sides[step.menuTeam];
    const MTeamMenuItem& look = record.teamMenu;
    if (entering) {
        menu = MTeamMenuState();
        menu.active = true;
        menu.menuTeam = step.menuTeam;
        menu.current = step.menuStartItem;
        for (const auto& entry : c_menuItems)
            if (step.menuItems & entry.bit)
                menu.items[menu.itemCount++] = entry.item;
        // The item and value last confirmed for this team win over the step's start item, as long
        // as the index fits the items now offered.
        if (record.teamMenuLastItem >= 0 && record.teamMenuLastItem < menu.itemCount) {
            menu.current = record.teamMenuLastItem;
            menu.items[menu.current].value = record.teamMenuLastValue;
        }
        // A start item beyond the list is pulled back: start 1 with one item becomes 0.
        menu.current = std::min(menu.current, menu.itemCount - 1);
    }
    // A continued match takes the remembered item at once, with no input and no sounds.
    bool choose = game.continueMatch;
    if (!choose) {
        const int kept = menu.current;
        const bool wrap = game.selectInfo->teamMenuMoveWrapping;
        if (buttons & c_up)
            menu.current = menu.current > 0 ? menu.current - 1 : (wrap ? menu.itemCount - 1 : 0);
        if (buttons & c_down)
            menu.current = menu.current < menu.itemCount - 1 ? menu.current + 1 : (wrap ? 0 : menu.itemCount - 1);
        MTeamMenuState::Item& item = menu.items[menu.current];
        const int keptValue = item.value;
        // Items without a range ignore left and right. The directions are mirrored for the second
        // team: right raises the first team's value, left the second's.
        if (item.minValue < item.maxValue) {
            const int up = menu.menuTeam == 0 ? c_right : c_left;
            const int down = menu.menuTeam == 0 ? c_left : c_right;
            if (buttons & up)
                item.value = std::min(item.value + 1, item.maxValue);
            if (buttons & down)
                item.value = std::max(item.value - 1, item.minValue);
        }
        const int ticks = programs[side].stepTicks;
        // The demo jumps about during the first 60 ticks, every eighth tick, with side 1 shifted
        // by four: side 0 moves at 0, 8, 16 and side 1 at 4, 12, 20. It confirms by itself from
        // tick 300 on.
        if (automatic && ticks < 60 && (ticks + 4 * side) % 8 == 0 && menu.itemCount > 1) {
            // Moves on by at least one item and less than a full round, so the result differs from
            // the current item: with three items the shift is 1 or 2.
            menu.current = (menu.current + 1 + draw(game, menu.itemCount - 1)) % menu.itemCount;
            MTeamMenuState::Item& jumped = menu.items[menu.current];
            jumped.value = jumped.maxValue > jumped.minValue
                               ? jumped.minValue + draw(game, jumped.maxValue - jumped.minValue + 1)
                               : jumped.maxValue;
        }
        // A change of item takes precedence, so one frame plays at most one of the two sounds.
        if (menu.current != kept)
            look.moveSnd.play(game.motifSounds);
        else if (item.value != keptValue)
            look.valueSnd.play(game.motifSounds);
        choose = (buttons & c_confirm) || (automatic && ticks >= 300);
        if (choose)
            look.doneSnd.play(game.motifSounds);
    }
    if (!choose)
        return false;
    const MTeamMenuState::Item& chosen = menu.items[menu.current];
    // This is the step after the menu, linked by setProgram. What is written here decides how many
    // picks that step asks for and how it splits them into rounds.
    MSelectStep& next = *step.next;
    switch (chosen.itemMode) {
    case 0:
        next.mode = 0;
        next.count = 1;
        break;
    case 1:
        next.mode = 1;
        next.count = 2;
        next.simulMode = 0;
        break;
    case 2:
        MGameSystem::fatalError("Not yet implemented");
    case 3:
        next.mode = 3;
        next.count = chosen.value;
        break;
    default:
        MGameSystem::fatalError("Programmer's fault");
    }
    // Kept in the select info, not in this screen's own state, so a later menu for the same team
    // opens on it.
    record.teamMenuLastItem = menu.current;
    record.teamMenuLastValue = chosen.value;
    menu.active = false;
    return true;
}

void MCharSelect::enterChoice(MGameSystem& game, int side, const MSelectStep& step, bool automatic)
{
    Choice& c = choices[side];
    const MSelectInfo& select = *game.selectInfo;
    const MSelectInfo::Side& team = select.sides[step.team];
    c = Choice();
    c.choiceTeam = step.team;
    c.pickCount = std::min(step.count, 4);
    // A timer of -1 means no automatic pick; the demo starts with 20 to 39.
    c.autoTimer = automatic ? 20 + draw(game, 20) : -1;
    for (int i = 0; i < c.pickCount; ++i)
        c.picks[i] = Pick{step.team, game.matchMode == 2, step.team};
    // For a pair, simulMode says who plays: 0 leaves the first pick to the player and gives the
    // second to the computer, 1 gives the second to the other side's controller, and 2 makes both
    // the computer's.
    if (step.mode == 1 && c.pickCount == 2) {
        if (step.simulMode == 0 || step.simulMode == 2)
            c.picks[1].computer = true;
        if (step.simulMode == 2)
            c.picks[0].computer = true;
        if (step.simulMode == 1)
            c.picks[1].controllerSide = 1 - side;
    }
    // Column and row of -1 mean nothing is remembered, and the motif's start cell is used.
    c.cursorColumn = team.rememberedColumn[0] != -1 ? team.rememberedColumn[0] : team.startColumn;
    c.cursorRow = team.rememberedRow[0] != -1 ? team.rememberedRow[0] : team.startRow;
    c.shownColumn = c.cursorColumn;
    c.shownRow = c.cursorRow;
}

void MCharSelect::moveCursor(const MSelectInfo& select, int dx, int dy, std::int32_t& column, std::int32_t& row)
{
    // The walk is limited to the length of the line it follows. With wrapping, that many steps
    // lead back to the cell it began on, so a line of empty cells cannot loop forever.
    const int span = dx ? select.columns : select.rows;
    if (span <= 0)
        return;
    int c = column;
    int r = row;
    int lastFilled[2] = {column, row};
    for (int step = 0; step < span; ++step) {
        c += dx;
        r += dy;
        const bool outside = c < 0 || r < 0 || c >= select.columns || r >= select.rows;
        if (outside) {
            // Without wrapping, running off the grid before a cell was accepted puts the cursor
            // back where the walk began.
            if (!select.wrapping) {
                column = lastFilled[0];
                row = lastFilled[1];
                return;
            }
            // The size is added first because a negative value would stay negative under %: in 8
            // columns, -1 becomes 7.
            c = (c + select.columns) % select.columns;
            r = (r + select.rows) % select.rows;
        }
        if (select.moveOverEmptyBoxes || occupied(select, c, r)) {
            column = c;
            row = r;
            return;
        }
    }
    // The whole line walked without a filled cell: the last cell examined.
    column = c;
    row = r;
}

void MCharSelect::updateShownCell(MGameSystem& game, const MCommonLoop& loop, int side, bool automatic)
{
    Choice& c = choices[side];
    const MSelectInfo& select = *game.selectInfo;
    const int count = characterCount(game);
    if (!count)
        return;
    const MSelectCell* cursor = cellAt(select, c.cursorColumn, c.cursorRow);
    // Normally the shown cell is the cursor's own. It parts from the cursor on a random cell and
    // in the demo, where it wanders over the characters' cells.
    if (!automatic && !(cursor && cursor->charIndex == -2)) {
        c.shownColumn = c.cursorColumn;
        c.shownRow = c.cursorRow;
        return;
    }
    MPoint shown{c.shownColumn, c.shownRow};
    const MSelectCell* shownCell = cellAt(select, shown.x, shown.y);
    // Just after reaching a random cell the shown cell holds no character yet, so one is drawn to
    // start from.
    if (!shownCell || shownCell->charIndex < 0) {
        select.cursorForChar(draw(game, count), shown);
        shownCell = cellAt(select, shown.x, shown.y);
    }
    // At least 1, as the next line divides by it.
    const int period = std::max(select.cellRandomSwitchTime, 1);
    // The sides switch half a period apart: with a period of 8, side 0 changes at remainder 0 and
    // side 1 at remainder 4.
    if (loop.frameCount % period == side * (period / 2)) {
        int character = shownCell && shownCell->charIndex >= 0 ? shownCell->charIndex : 0;
        if (count > 1)
            character = (character + 1 + draw(game, count - 1)) % count;
        select.cursorForChar(character, shown);
        playRandomMoveSound(game, select, side);
    }
    c.shownColumn = shown.x;
    c.shownRow = shown.y;
    // In the demo the cursor follows the wandering cell, which makes it appear to move by itself.
    if (automatic) {
        c.cursorColumn = shown.x;
        c.cursorRow = shown.y;
    }
}

bool MCharSelect::runChoice(MGameSystem& game, MCommonLoop& loop, int side, MSelectStep& step, bool entering,
                            int buttons, bool automatic)
{
    if (entering)
        enterChoice(game, side, step, automatic);
    Choice& c = choices[side];
    const MSelectInfo& select = *game.selectInfo;
    // The second pick of a shared pair is noted under the other side. This decides whose start key
    // is read below and which side the slot reports.
    const int inputSide = c.pick == 1 && step.mode == 1 && c.pickCount == 2 && step.simulMode == 1 ? 1 - side : side;
    const int keptColumn = c.cursorColumn;
    const int keptRow = c.cursorRow;
    if (characterCount(game) > 0) {
        if (buttons & c_left)
            moveCursor(select, -1, 0, c.cursorColumn, c.cursorRow);
        if (buttons & c_right)
            moveCursor(select, 1, 0, c.cursorColumn, c.cursorRow);
        if (buttons & c_up)
            moveCursor(select, 0, -1, c.cursorColumn, c.cursorRow);
        if (buttons & c_down)
            moveCursor(select, 0, 1, c.cursorColumn, c.cursorRow);
    }
    int palette = -1;
    // Palette buttons are ignored on an empty cell, so a confirm there has no effect.
    if (occupied(select, c.cursorColumn, c.cursorRow)) {
        for (int b = 0; b < 6; ++b)
            if (buttons & (0x10 << b)) {
                palette = b;
                break;
            }
        const int startKey = game.activeKeys[inputSide][11];
        // Holding start selects the upper six: the third button gives palette 2 alone and 8 with
        // start. When several buttons come together the lowest bit wins.
        if (palette >= 0 && startKey && MInputSystem::isKeyDown(startKey))
            palette += 6;
    }
    if (palette < 0 && c.autoTimer == 0) {
        // The demo confirms with a random palette once the timer is used up; the new value of 10
        // to 19 serves the team's next pick. A human side's timer stays at -1 and reaches neither
        // branch.
        palette = draw(game, 12);
        c.autoTimer = 10 + draw(game, 10);
    } else if (palette < 0 && c.autoTimer > 0) {
        const int period = entering && automatic ? 6 : std::max(select.cellRandomSwitchTime, 1);
        if (loop.frameCount % period == 0)
            --c.autoTimer;
    }
    if (c.cursorColumn != keptColumn || c.cursorRow != keptRow)
        select.sides[side].cursorMoveSnd.play(game.motifSounds);
    updateShownCell(game, loop, side, automatic);
    MSelectSlot& slot = pickSlots[c.choiceTeam][c.pick];
    // Compared before the slot is overwritten: when the cursor has moved, the running portrait and
    // face animations are those of the previous cell and are removed.
    if (slot.column != c.cursorColumn || slot.row != c.cursorRow) {
        for (const MMenuItem* item : {&select.portrait, &select.sides[0].face, &select.sides[1].face})
            if (item->kind == MMenuItem::Animation && game.sysExplods)
                game.sysExplods->remove(item->explodPlayer, item->explodId);
    }
    slot.column = c.cursorColumn;
    slot.row = c.cursorRow;
    slot.shownColumn = c.shownColumn;
    slot.shownRow = c.shownRow;
    // State 1 is a slot still being chosen; confirmPick sets 2.
    slot.state = 1;
    slot.inputSide = inputSide;
    if (palette < 0)
        return false;
    return confirmPick(game, side, step, palette);
}

bool MCharSelect::confirmPick(MGameSystem& game, int side, MSelectStep& step, int palette)
{
    Choice& c = choices[side];
    MSelectInfo& select = *game.selectInfo;
    const MSelectCell* shown = cellAt(select, c.shownColumn, c.shownRow);
    // Returning false keeps the step open, so the player can go on choosing.
    if (!shown || shown->charIndex < 0)
        return false;
    const int team = c.choiceTeam;
    select.sides[side].cursorDoneSnd.play(game.motifSounds);
    pickSlots[team][c.pick].state = 2;
    MTeam& record = teams[team];
    int& rounds = m_teamRounds[team];
    // Clamped to the last element, so the round counter cannot index past the array.
    MTeamCharInfo& round = record.members[std::min(rounds, MTeam::MemberMax - 1)];
    round.mode = step.mode;
    round.simulMode = step.simulMode;
    const int m = round.charCount;
    MTeamCharInfo::Char& member = round.chars[std::min(m, 3)];
    // Numbers alternate between the teams: the first team's members are 1, 3, 5, 7 and the
    // second's 2, 4, 6, 8.
    member.playerNo = team + 2 * m + 1;
    member.charIndex = shown->charIndex;
    MCharacter& entry = game.characters->chars[shown->charIndex];
    member.palette = entry.paletteKeymap[palette];
    member.keySet = c.picks[c.pick].controllerSide;
    member.cpu = c.picks[c.pick].computer;
    MLogger::log("Selected char %i on teamslot %i.%i\n", shown->charIndex, team, m);
    // The key map counts palettes from 1 and the reservation from 0. The palette that comes back
    // replaces the wanted one, so the member must be read after this call.
    member.palette = game.characters->reservePalette(shown->charIndex, member.palette - 1);
    MSelectInfo::Side& remembered = select.sides[team];
    // Against the computer the cell of the character really taken is remembered. Otherwise the
    // cursor's own cell is, so a player who used the random cell returns to it.
    const bool againstComputer = game.humanSide != 0;
    remembered.rememberedColumn[c.pick] = againstComputer ? c.shownColumn : c.cursorColumn;
    remembered.rememberedRow[c.pick] = againstComputer ? c.shownRow : c.cursorRow;
    // Takes slot 1 only when it has less time left than slot 0, so a new flash replaces the one
    // nearer its end.
    const int f = flashes[1].timer < std::min(flashes[0].timer, 999) ? 1 : 0;
    flashes[f].column = c.shownColumn;
    flashes[f].row = c.shownRow;
    flashes[f].timer = flashes[f].period + 1;
    // Only characters of the team's first round are queued for early loading.
    if (game.characters->preCache.isEnabled() && rounds == 0)
        game.characters->preCache.enqueueChar(shown->charIndex);
    ++round.charCount;
    ++record.charTotal;
    ++c.pick;
    // The remembered cells cover four picks. The next pick starts on its own cell if there is one,
    // else it stays where the last was made.
    if (c.pick < 4) {
        if (remembered.rememberedColumn[c.pick] != -1)
            c.cursorColumn = c.shownColumn = remembered.rememberedColumn[c.pick];
        if (remembered.rememberedRow[c.pick] != -1)
            c.cursorRow = c.shownRow = remembered.rememberedRow[c.pick];
    }
    // In Turns each pick opens a new round, so three picks end as three rounds of one character.
    // In the other modes all picks share one round, and the count goes from 0 to 1 at the end.
    if (step.mode == 3 && c.pick < c.pickCount) {
        ++rounds;
        record.members[std::min(rounds, MTeam::MemberMax - 1)].mode = 0;
    }
    if (c.pick < c.pickCount)
        return false;
    ++rounds;
    record.memberCount = rounds;
    teamDone[team] = true;
    return true;
}

bool MCharSelect::runComputer(const MSelectStep& step)
{
    MTeam& record = teams[step.team];
    const bool turns = step.mode == 3;
    // Turns with 3 gives three rounds of one member; a Simul pair gives one round of two. The
    // limits match the array sizes, which hold for no larger count.
    const int rounds = turns ? std::min(step.count, int(MTeam::MemberMax)) : 1;
    const int perRound = turns ? 1 : std::min(step.count, 4);
    for (int r = 0; r < rounds; ++r) {
        MTeamCharInfo& round = record.members[r];
        round = MTeamCharInfo();
        round.mode = turns ? 0 : step.mode;
        round.charCount = perRound;
        for (int m = 0; m < perRound; ++m) {
            MTeamCharInfo::Char& member = round.chars[m];
            member.playerNo = step.team + 2 * m + 1;
            // The opponents are not known yet, so -1 stands for the character and the palette. The
            // counts set below already matter: deinit sizes the ladder by charTotal.
            member.charIndex = -1;
            member.palette = -1;
            member.keySet = step.team;
            member.cpu = true;
        }
    }
    if (step.mode == 1)
        record.members[0].simulMode = step.simulMode;
    record.memberCount = rounds;
    record.charTotal = rounds * perRound;
    m_teamRounds[step.team] = rounds;
    teamDone[step.team] = true;
    return true;
}

bool MCharSelect::runStage(MGameSystem& game, int buttons, bool entering, bool automatic)
{
    if (entering)
        stageShown = true;
    // The demo takes no stage choice: -1 leaves it to the random draw in deinit.
    if (automatic) {
        stageIndex = -1;
        stageDone = true;
        return true;
    }
    // The index and this flag are shared by both sides. A confirm by one ends the stage step of
    // the other too, and the confirming side itself leaves on its next call.
    if (stageDone)
        return true;
    const int last = game.stageCount() - 1;
    const int kept = stageIndex;
    // Left and right cycle through -1, the random entry, and 0 to last; up and down move by ten
    // and stop at the ends. With no stages last is -1, and every move stays there.
    if (buttons & c_left)
        stageIndex = stageIndex == -1 ? last : stageIndex - 1;
    if (buttons & c_up)
        stageIndex = std::max(stageIndex - 10, -1);
    if (buttons & c_right)
        stageIndex = stageIndex + 1 > last ? -1 : stageIndex + 1;
    if (buttons & c_down)
        stageIndex = std::min(stageIndex + 10, last);
    const MSelectInfo& select = *game.selectInfo;
    if (stageIndex != kept)
        select.stageMoveSnd.play(game.motifSounds);
    if (buttons & c_confirm) {
        stageDone = true;
        select.stageDoneSnd.play(game.motifSounds);
    }
    return false;
}

void MCharSelect::deinit(MGameSystem& game, const MCommonLoop& loop)
{
    // Done before the cancel path below, so that the scale is restored whichever way the screen
    // ends.
    if (halvedScale)
        game.motifScale *= 2;
    // A cancelled screen hands nothing over: the game's teams, stage and match order stay as they
    // were, and the early loading is stopped.
    if (loop.escape) {
        if (!automaticRun(game))
            game.selectInfo->cancelSnd.play(game.motifSounds);
        if (game.characters)
            game.characters->preCache.abort();
        MGameSystem::finishFrame();
        if (game.sysExplods)
            game.sysExplods->clear();
        return;
    }
    // Sums the largest round of each side, which is what fights at the same time: a pair against
    // three Turns rounds of one needs 2 + 1 = 3. The limit below is raised if needed but not
    // lowered.
    int cacheNeed = 0;
    for (int t = 0; t < 2; ++t) {
        MTeam* target = game.teams[t];
        int largest = 0;
        for (int r = 0; r < teams[t].memberCount; ++r)
            largest = std::max(largest, teams[t].members[r].charCount);
        cacheNeed += largest;
        if (!target)
            continue;
        std::copy(std::begin(teams[t].members), std::end(teams[t].members), std::begin(target->members));
        target->memberCount = teams[t].memberCount;
        target->charTotal = teams[t].charTotal;
        target->current = 0;
    }
    game.charCacheLimit = std::max(game.charCacheLimit, cacheNeed);
    if (stageDone) {
        int index = stageIndex;
        // The random entry is resolved here. If there are no stages the index stays -1 and the
        // start stage is used.
        if (index == -1 && game.stageCount() > 0)
            index = draw(game, game.stageCount());
        game.matchStage = index >= 0 ? game.stageName(index).left(511) : game.startStage.left(511);
    }
    // A continued match keeps the ladder it already has; building a new one would change the
    // opponents still to come.
    if (game.humanSide != 0 && !game.continueMatch && game.characters) {
        const MTeam& computer = teams[2 - game.humanSide];
        // A single round of one character uses the single match counts; a mode other than 0 or
        // several rounds use the team counts. Turns with 3 asks for three characters a match.
        const bool teamLadder = computer.members[0].mode != 0 || computer.memberCount >= 2;
        const std::vector<int> ladder = MArcadeLadder::build(*game.characters, computer.charTotal, teamLadder, game.rng);
        if (!MArcadeLadder::apply(*game.characters, ladder))
            MGameSystem::outOfMemory();
        else if (game.characters->preCache.isEnabled())
            game.characters->enqueueMatchChars(false);
    }
    // Has to follow the copy above, which would overwrite an opponent team set up earlier.
    if (game.survivalSide != 0 && game.teams[2 - game.survivalSide])
        game.teams[2 - game.survivalSide]->randomTwoChars(true, 2 - game.survivalSide);
    if (game.sysExplods)
        game.sysExplods->clear();
}

} // namespace Engine
