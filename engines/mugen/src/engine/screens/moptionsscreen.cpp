// The options screen's menus: cursor moves, value changes, the sub-menus, the confirmation
// panel and the joystick switches.
#include "engine/screens/moptionsscreen.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/moptions.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/minputsystem.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/support/mlogger.h"

#include <algorithm>

namespace Engine {

namespace {

// Runs the options menus on one MOptionsScreen, almost wholly from postInput(). Each call lays out
// the current menu, moves the cursor, works out whether something was confirmed and then hands
// over to the open panel or to the main, team or input menu. Keyboard shortcuts go through
// jumpTo(), which places the cursor and fakes a confirmation, so they share the path of a button
// press. Values change directly in the game's options; saving, loading and restoring the defaults
// are separate rows of the main menu.
constexpr int c_up = 0x1, c_right = 0x2, c_down = 0x4, c_left = 0x8;
constexpr int c_escapeKey = 0x01000000;
// The hints name F1 and F2; these keys are theirs.
constexpr int c_f1Key = 0x01000030;
constexpr int c_f2Key = 0x01000031;
// Serves both as the row in the input menu and as the index into a player's inputValues, so the
// two have to stay equal.
constexpr int c_joystickItem = 1;

constexpr auto dataOf = &screenData<MOptionsScreen>;

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system, *loop);
    return true;
}

bool deinit(MCommonLoop* loop)
{
    freeScreenData<MOptionsScreen>(loop);
    MLogger::log("End of options screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    dataOf(loop)->postInput(*g_system, *loop);
    return true;
}

// Nothing is left to do here, as postInput() has already brought the state up to date.
bool postFrame(MCommonLoop*)
{
    return true;
}

// Both layers go through the same render(), which tells them apart by its last argument.
void renderLayer0(MCommonLoop* loop)
{
    dataOf(loop)->render(*g_system, *loop, 0);
}

void renderLayer1(MCommonLoop* loop)
{
    dataOf(loop)->render(*g_system, *loop, 1);
}

// The caller names the sound by a pointer to its member in MOptionScreen. Without a motif there is
// no sound.
void play(const MGameSystem& game, const MSoundRef MOptionScreen::*sound)
{
    if (game.motif)
        (game.motif->optionScreen.*sound).play(game.motifSounds);
}

// The value one step on within [low, high].
int stepped(int value, int direction, int step, int low, int high)
{
    // The result is clamped, so a step past the end stops there: 300 plus 10 within 30 to 300
    // stays 300.
    return std::min(std::max(value + direction * step, low), high);
}

} // namespace

bool optionsCommonLoop(MCommonLoop& loop)
{
    // Without a game or a motif the fades take 0 ticks.
    const MMotif* motif = g_system ? g_system->motif : nullptr;
    const int fadeIn = motif ? motif->optionScreen.fadeInTime : 0;
    const int fadeOut = motif ? motif->optionScreen.fadeOutTime : 0;
    return startScreenLoop<MOptionsScreen>(loop, MCommonLoop::Options, fadeIn, fadeOut,
                                           {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1});
}

void MOptionsScreen::init(MGameSystem& game, MCommonLoop& loop)
{
    // The font is loaded on the first visit and kept in the game for later ones. If loading fails
    // the built-in font is stored in its place, so the load is not tried again.
    if (!game.optionsFont) {
        // Up to 240 lines the font is 10 high, above that a 24th of the height: 480 gives 20 and
        // 720 gives 30.
        const int height = game.gameCoord.height <= 240 ? 10 : int(game.gameCoord.height) / 24;
        game.optionsFont = MFont::load("font/options.def", height);
        if (!game.optionsFont)
            game.optionsFont = game.font6x9;
    }
    font = game.optionsFont;
    // The fallback sizes keep the layout usable when there is no font at all. rowGap follows from
    // the height: 9 / 6 gives 1.
    lineHeight = font ? font->m_size.height : 9;
    charWidth = font ? font->m_size.width : 6;
    rowGap = lineHeight / 6;
    panelColour = mColor(128, 96, 64);
    borderColour = mColor(64, 48, 32);
    cursorMode = 1;
    menu = Main;
    if (game.motif) {
        loop.screenBG = game.motif->optionBG;
        loop.scale = game.motifScale;
    }
    game.options.defaultsItem = 0;
    game.startFadeIn(loop.fadeInTime);
    MLogger::log("Options screen init\n");
}

// Derives the panel's size, the value column and the row count from the current menu and the font.
// postInput() runs it before the cursor moves, because moveCursor() wraps at itemCount.
void MOptionsScreen::layOut()
{
    const int l = lineHeight;
    const int g = rowGap;
    const int c = charWidth;
    rowStep = l + g;
    switch (menu) {
    case Team:
        panelWidth = valueColumn = 32 * c;
        panelHeight = 6 * l + 5 * g;
        itemCount = 4;
        // Mode 1 keeps both players on one cursor; mode 2, used by the input menu, gives each
        // player an own one.
        cursorMode = 1;
        break;
    case Input:
        panelWidth = 40 * c;
        valueColumn = 20 * c;
        panelHeight = 9 * l + 8 * g;
        itemCount = 5;
        cursorMode = 2;
        break;
    default:
        panelWidth = valueColumn = 26 * c;
        // Heights are lines plus the gaps between them: with a line of 9 and a gap of 1 the main
        // menu takes 14 + 135 = 149.
        panelHeight = 14 * g + 15 * l;
        itemCount = 12;
        cursorMode = 1;
        break;
    }
    panelX = (MGraphicsSystem::m_screenSize.width - panelWidth) / 2;
    panelY = l + 40;
}

void MOptionsScreen::moveCursor(const MGameSystem& game, int player, int direction)
{
    int& own = cursor[player];
    // Wraps at both ends: with 12 items, up from 0 goes to 11 and down from 11 goes to 0.
    own = direction < 0 ? (own > 0 ? own - 1 : itemCount - 1) : (own < itemCount - 1 ? own + 1 : 0);
    if (cursorMode == 1)
        cursor[1 - player] = own;
    // A move also dismisses an open panel, which can happen on the load and save row, where
    // postInput() still lets the cursor move.
    panelOpen = false;
    play(game, &MOptionScreen::cursorMoveSnd);
}

// Acts as if the item had been confirmed. It must run before the caller tests accept, and the
// caller must read the cursor again afterwards.
void MOptionsScreen::jumpTo(int item)
{
    cursor[0] = cursor[1] = item;
    accept = true;
}

void MOptionsScreen::enterMenu(int target, const MGameSystem& game)
{
    play(game, &MOptionScreen::cursorDoneSnd);
    // Both cursors are kept so that leaveMenu() can return to the row the sub-menu was opened
    // from.
    savedCursor[0] = cursor[0];
    savedCursor[1] = cursor[1];
    cursor[0] = cursor[1] = 0;
    menu = target;
    // The panel's size and itemCount still belong to the old menu until the next postInput() runs
    // layOut(); skipDraw is raised along with the change.
    skipDraw = true;
}

void MOptionsScreen::leaveMenu()
{
    cursor[0] = savedCursor[0];
    cursor[1] = savedCursor[1];
    menu = Main;
    skipDraw = true;
}

void MOptionsScreen::postInput(MGameSystem& game, MCommonLoop& loop)
{
    int key = loop.keyboardKey;
    // Set after a save or load. The next frame goes back to the main menu and drops that frame's
    // key, so it cannot trigger a shortcut. The zero itemCount is replaced by layOut() just below.
    if (settleTicks >= 1) {
        closePanel = false;
        savedCursor[0] = 0;
        itemCount = 0;
        menu = Main;
        --settleTicks;
        key = 0;
    }
    layOut();
    // Clamped because the player indexes arrays of two; acceptPlayer below keeps the unclamped
    // number, counted from 1.
    const int player = std::min(std::max(loop.inputPlayer, 0), 1);
    const int buttons = loop.buttons;
    const bool escape = key == c_escapeKey || g_quit;
    // An open panel holds the cursor in place, except on the load and save row, where moving on
    // closes the panel.
    const bool moves = !panelOpen || (menu == Main && cursor[player] == LoadSave);
    if (moves && (buttons & c_up))
        moveCursor(game, player, -1);
    if (moves && (buttons & c_down))
        moveCursor(game, player, 1);
    // The last frame's accept has to be saved before it is overwritten. runMain() uses it to tell
    // a new press from one still held.
    const bool held = accept;
    accept = (buttons & c_confirmButtons) != 0;
    acceptPlayer = loop.inputPlayer + 1;
    // An open panel takes the rest of the input, so the menu behind it does not react.
    if (panelOpen) {
        runPanel(buttons, escape);
        if (closePanel)
            closeThePanel(game);
        return;
    }
    switch (menu) {
    case Team:
        runTeam(game, player, buttons, escape);
        break;
    case Input:
        runInput(game, player, buttons, key, escape);
        break;
    default:
        runMain(game, loop, player, buttons, key, escape, held);
        break;
    }
}

// Left picks no and right picks yes; confirming closes the panel with the answer as it stands, and
// Escape alone closes it with no.
void MOptionsScreen::runPanel(int buttons, bool escape)
{
    if ((buttons & c_left) || escape)
        answerYes = false;
    if (buttons & c_right)
        answerYes = true;
    if (accept || escape)
        closePanel = true;
}

void MOptionsScreen::closeThePanel(MGameSystem& game)
{
    // The defaults are loaded here, after a yes, and not when their row is confirmed. The panel
    // shown after a save or load also closes here, without further effect.
    if (menu == Main && cursor[0] == Defaults && answerYes)
        game.loadDefaultOptions();
    panelOpen = false;
    closePanel = false;
}

// Walks the values 20, 40, 60, 80, 99 and -1. The step between 80 and 99 is not 20, and -1 lies
// beyond 99, so these are handled apart. Both ends hold: up from -1 stays -1 and down from 20
// stays 20.
int MOptionsScreen::stepTimeLimit(int value, int direction)
{
    if (direction < 0) {
        if (value == -1)
            return 99;
        if (value == 99)
            return 80;
        return value > 20 ? value - 20 : value;
    }
    if (value == 99)
        return -1;
    if (value == 80)
        return 99;
    return value >= 20 ? value + 20 : value;
}

void MOptionsScreen::changeMainValue(MOptions& o, int item, int direction) const
{
    switch (item) {
    case 0:
        o.difficulty = stepped(o.difficulty, direction, 1, 1, 8);
        break;
    case 1:
        o.lifePercent = stepped(o.lifePercent, direction, 10, 30, 300);
        break;
    case 2:
        o.timeLimit = stepTimeLimit(o.timeLimit, direction);
        break;
    case 3:
        o.speed = stepped(o.speed, direction, 1, -9, 9);
        break;
    case 4:
    case 5:
    case 6: {
        // The three volume rows share one rule, so the row just selects which value the reference
        // changes.
        int& percent = item == 4 ? o.masterPercent : item == 5 ? o.wavPercent : o.bgmPercent;
        percent = stepped(percent, direction, 1, -1, 101);
        break;
    }
    case LoadSave:
        // The choice is merely stored here; confirming the row in runMain() saves for 1 and loads
        // otherwise.
        o.loadSaveChoice = direction < 0 ? 0 : 1;
        break;
    default:
        break;
    }
}

void MOptionsScreen::runMain(MGameSystem& game, MCommonLoop& loop, int player, int buttons, int key, bool escape,
                             bool held)
{
    const int item = cursor[player];
    if (buttons & c_left)
        changeMainValue(game.options, item, -1);
    if (buttons & c_right)
        changeMainValue(game.options, item, 1);
    // Escape is tested first and so wins over the function keys. The shortcuts come after the
    // value changes, which still apply to the row the cursor was on.
    if (escape)
        jumpTo(Return);
    else if (key == c_f2Key)
        jumpTo(TeamConfig);
    else if (key == c_f1Key)
        jumpTo(InputConfig);
    if (!accept)
        return;
    // Reads the cursor again instead of item, because jumpTo() may have moved it since.
    switch (cursor[player]) {
    case InputConfig:
        enterMenu(Input, game);
        break;
    case TeamConfig:
        enterMenu(Team, game);
        break;
    case LoadSave:
        // The panel tells the result: the settings are saved or read back for real.
        play(game, &MOptionScreen::cursorDoneSnd);
        if (game.options.loadSaveChoice == 1)
            game.saveOptions();
        else
            game.loadOptions();
        panelOpen = true;
        // Makes the next postInput() return to the main menu and ignore that frame's key.
        settleTicks = 1;
        break;
    case Defaults:
        play(game, &MOptionScreen::cursorDoneSnd);
        panelOpen = true;
        // The question opens on no, so confirming twice in a row leaves the settings untouched.
        answerYes = false;
        break;
    case Return:
        // A press still held from the last frame does not leave the screen, and a loop already
        // ending does not start a second fade.
        if (held || loop.ended)
            break;
        // The fade and the end of the screen get the same time, so the loop runs until the fade is
        // over.
        game.fade(true, loop.fadeOutTime);
        endScreen(loop, loop.fadeOutTime);
        play(game, &MOptionScreen::cancelSnd);
        break;
    default:
        break;
    }
}

void MOptionsScreen::runTeam(MGameSystem& game, int player, int buttons, bool escape)
{
    MOptions& o = game.options;
    const int item = cursor[player];
    // In steps of ten the value moves between 100 and 300: 290 goes to 300 and stays there, 100
    // goes no lower.
    if (item == 0 && (buttons & c_left) && o.team1VS2Life > 100)
        o.team1VS2Life -= 10;
    if (item == 0 && (buttons & c_right) && o.team1VS2Life <= 299)
        o.team1VS2Life += 10;
    if (item == 1 && (buttons & c_left) && o.teamLoseOnKO > 0)
        --o.teamLoseOnKO;
    if (item == 1 && (buttons & c_right) && o.teamLoseOnKO < 1)
        ++o.teamLoseOnKO;
    if (escape)
        jumpTo(3);
    if (!accept)
        return;
    if (cursor[player] == 2) {
        play(game, &MOptionScreen::cursorDoneSnd);
        // Resets the two values of this menu and leaves the other options alone.
        o.team1VS2Life = 200;
        o.teamLoseOnKO = 0;
    } else if (cursor[player] == 3) {
        play(game, &MOptionScreen::cancelSnd);
        leaveMenu();
    }
}

void MOptionsScreen::runInput(MGameSystem& game, int player, int buttons, int key, bool escape)
{
    // A reference into the options, so a change takes effect there at once; kept lets the code
    // below notice it.
    int& type = game.options.inputValues[player][c_joystickItem];
    const int kept = type;
    if (cursor[player] == c_joystickItem && (buttons & c_left))
        type = 0;
    if (cursor[player] == c_joystickItem && (buttons & c_right))
        type = 1;
    // Setting up the devices again is done just when the value really changed, not whenever left
    // or right is pressed.
    if (type != kept)
        switchJoysticks(game);
    if (escape)
        jumpTo(4);
    else if (key == c_f2Key)
        jumpTo(2);
    else if (key == c_f1Key)
        jumpTo(0);
    if (accept && cursor[player] == 4) {
        play(game, &MOptionScreen::cancelSnd);
        type = 0;
        leaveMenu();
    }
}

// Brings both players' joystick state in line with the options: first the flags and key tables,
// then the device, which is released, left alone or opened and given the new keys.
void MOptionsScreen::switchJoysticks(MGameSystem& game)
{
    for (int p = 0; p < 2; ++p) {
        const int type = game.options.inputValues[p][c_joystickItem];
        game.joystickOn[p] = type != 0;
        // A player without a joystick gets a table of 13 slots with fixed filler in place of the
        // configured keys; the other case copies the configured 13.
        if (!game.joystickOn[p]) {
            game.activeJoyKeys[p][0] = 0;
            std::fill(game.activeJoyKeys[p] + 1, game.activeJoyKeys[p] + 13, 0x80);
            game.joystickType[p] = 0;
        } else {
            std::copy(game.joyKeys[p], game.joyKeys[p] + 13, game.activeJoyKeys[p]);
            game.joystickType[p] = type;
        }
    }
    // The device is shared, so it is let go when neither player uses it.
    if (!game.joystickOn[0] && !game.joystickOn[1]) {
        MInputSystem::releaseJoystick();
        return;
    }
    if (game.joystickDisabled)
        return;
    if (MInputSystem::initJoystick()) {
        MLogger::log("Setting up input\n");
        MPlayerKeys configured[2];
        for (int p = 0; p < 2; ++p) {
            // Hands over slots 1 to 11 of the tables; slots 0 and 12 are not part of what the
            // input system receives.
            std::copy(game.keys[p] + 1, game.keys[p] + 12, configured[p].keys);
            std::copy(game.activeJoyKeys[p] + 1, game.activeJoyKeys[p] + 12, configured[p].joystick);
        }
        if (!MInputSystem::reInitInput(configured, 2))
            MGameSystem::outOfMemory();
        return;
    }
    // Reached when the joystick could not be opened: both players are marked as playing without
    // one.
    game.joystickOn[0] = game.joystickOn[1] = false;
}

} // namespace Engine
