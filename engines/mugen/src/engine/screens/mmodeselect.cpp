// The title screen: the game modes of the screenpack, chosen by a button, the attract demo
// or Escape.
#include "engine/screens/mmodeselect.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/mlogger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

// Runs the title menu as loop callbacks that share one MModeSelectData. init() collects the named
// items and places the info box; from then on the input step moves the cursor, chooses, starts the
// demo or leaves, the frame step eases the scroll and the box, and rendering draws from the values
// they left. The field progress, 0 with the box hidden and 1 with it shown, links the drawing: it
// pushes the items aside and swaps the bottom prompts. deinit() copies the item and side to the
// game before the state is freed.
constexpr MColor c_panel = mColor(0, 0, 64);
constexpr MColor c_light = mColor(86, 118, 168);
constexpr MColor c_dark = mColor(64, 96, 148);
constexpr MColor c_barText = mColor(192, 192, 192);

// The callbacks below receive just the loop and fetch the screen's state through this.
constexpr auto dataOf = &screenData<MModeSelectData>;

bool init(MCommonLoop* loop)
{
    dataOf(loop)->init(*g_system, *loop);
    return true;
}

bool deinit(MCommonLoop* loop)
{
    MModeSelectData* data = dataOf(loop);
    // The result must be copied out before freeScreenData(), since data points into the state that
    // call releases. side counts from 1 and startSide from 0, hence the subtraction.
    g_system->menuChoice = data->current;
    g_system->startSide = data->side - 1;
    freeScreenData<MModeSelectData>(loop);
    MLogger::log("End of mode select loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    dataOf(loop)->postInput(*g_system, *loop);
    return true;
}

bool postFrame(MCommonLoop* loop)
{
    dataOf(loop)->postFrame(*g_system, *loop);
    return true;
}

void postRender(MCommonLoop* loop)
{
    dataOf(loop)->render(*g_system, *loop);
}

// The box cursor's brightness: a triangle between 16 and 47 with a period of 32 frames.
int cursorLevel(int frameCount)
{
    // f is even, so the rising half ends at f = 30: frame 0 gives 16, frame 15 gives 46, frame 16
    // gives 47, frame 31 gives 17 and frame 32 is back at 16.
    const int f = 2 * frameCount;
    return f % 64 < 31 ? f % 32 + 16 : 47 - f % 32;
}

// Resolves the info box's font number to a font of the fight screen or of the motif. Null means no
// text: renderInfoBox() then stops after the bare panel.
const MFont* infoFont(const MGameSystem& game)
{
    const MFontItem& item = game.motif->infoBoxFont;
    // The number indexes the font arrays below, so anything outside 0 to 9 has to be turned away
    // first.
    if (item.font < 0 || item.font > 9)
        return nullptr;
    if (item.fightFont)
        return game.fightScreen ? game.fightScreen->fonts[item.font] : nullptr;
    return game.motifFonts[item.font];
}

// Draws the panel from the inside out: the fill, a light and a dark frame, the outer lines, then
// the corner pixels. The points come last because they overwrite frame pixels drawn before them.
void strokePanel(int x, int y, int x2, int y2)
{
    MGraphicsSystem::fillRectAddAlpha(MRect{x + 2, y + 2, x2 - 2, y2 - 2}, c_panel, 256, 128);
    MGraphicsSystem::drawStrokedRectAddAlpha(MRect{x + 1, y + 1, x2 - 1, y2 - 1}, c_light, 256, 0);
    MGraphicsSystem::drawStrokedRectAddAlpha(MRect{x + 2, y + 2, x2 - 2, y2 - 2}, c_dark, 256, 0);
    MGraphicsSystem::drawLine(MPointF{float(x), float(y)}, MPointF{float(x2), float(y)}, c_dark);
    MGraphicsSystem::drawLine(MPointF{float(x), float(y2)}, MPointF{float(x2), float(y2)}, c_dark);
    MGraphicsSystem::drawLine(MPointF{float(x), float(y)}, MPointF{float(x), float(y2)}, c_dark);
    MGraphicsSystem::drawLine(MPointF{float(x2), float(y)}, MPointF{float(x2), float(y2)}, c_dark);
    // Along each corner's diagonal the pixels at distance 1 and 3 turn dark and the one at
    // distance 2 light, the reverse of the two frames there.
    for (const int d : {1, 3}) {
        for (const MPoint p : {MPoint{x + d, y + d}, MPoint{x2 - d, y + d}, MPoint{x + d, y2 - d}, MPoint{x2 - d, y2 - d}})
            MGraphicsSystem::drawPoint(p, c_dark);
    }
    for (const MPoint p : {MPoint{x + 2, y + 2}, MPoint{x2 - 2, y + 2}, MPoint{x + 2, y2 - 2}, MPoint{x2 - 2, y2 - 2}})
        MGraphicsSystem::drawPoint(p, c_light);
}

} // namespace

bool modeSelectionCommonLoop(MCommonLoop& loop)
{
    // The callbacks are matched by position. The last slot, which the options screen uses for its
    // second render layer, stays null here.
    return startScreenLoop<MModeSelectData>(loop, MCommonLoop::ModeSelect, 10, 10,
                                            {&init, &deinit, &postInput, &postFrame, &postRender, nullptr});
}

void MModeSelectData::versionText(char* buffer, std::size_t size)
{
    // snprintf cuts the text at size and still terminates it, so a short buffer loses the tail and
    // does not overflow.
    std::snprintf(buffer, size, "Velmora %i.%i.%i %s", 0, 1, 0, "Beta 1");
}

// Looks at up to ItemCount places, the last of them from itself, so a sole available item is found
// again. With no item available it gives from back unchanged.
int MModeSelectData::stepItem(int from, int step) const
{
    for (int i = 1; i <= ItemCount; ++i) {
        // The remainder of a negative number is negative in C++, so ItemCount is added before the
        // second one: from 0 with step -1 gives -1, then 10.
        const int index = ((from + step * i) % ItemCount + ItemCount) % ItemCount;
        if (items[index])
            return index;
    }
    return from;
}

void MModeSelectData::init(MGameSystem& game, MCommonLoop& loop)
{
    MMotif& motif = *game.motif;
    // After a demo the cursor starts at the first item, otherwise at the item of the last visit.
    // demoActive has to be read here, before it is cleared below.
    current = motif.demoActive ? 0 : game.menuChoice;
    chosen = false;
    side = 1;
    motif.demoActive = false;
    // Coming back to the title forgets the remembered team menu entries and cursor cells of both
    // the select screen's sides; -1 marks them unset.
    if (game.selectInfo) {
        for (MSelectInfo::Side& s : game.selectInfo->sides) {
            s.teamMenuLastItem = s.teamMenuLastValue = -1;
            std::fill(std::begin(s.rememberedColumn), std::end(s.rememberedColumn), -1);
            std::fill(std::begin(s.rememberedRow), std::end(s.rememberedRow), -1);
        }
    }
    bool any = false;
    for (int i = 0; i < ItemCount; ++i) {
        // An empty name takes the mode off the menu and leaves a null entry, which stepItem() and
        // the drawing skip. The pointer is kept rather than the text, so the motif's names must
        // stay in place while this screen runs.
        const char* name = motif.titleScreen.itemNames[i];
        items[i] = name[0] ? name : nullptr;
        any = any || items[i];
    }
    // With nothing to choose the screen ends at once: it goes to the demo when there are
    // characters and no quit is pending, otherwise to the exit item. The setup below still runs.
    if (!any) {
        if (game.characterCount() > 0 && !g_quit) {
            motif.demoActive = true;
            current = VersusItem;
            side = 1;
        } else {
            current = ExitItem;
        }
        loop.ended = true;
        loop.endCountdown = 0;
    } else if (current < 0 || current >= ItemCount || !items[current]) {
        // An index outside the menu searches from the last slot, so the first place tried is (10 +
        // 1) % 11 = 0. A valid index whose item is gone moves on to the next available one.
        current = stepItem(current < 0 || current >= ItemCount ? ItemCount - 1 : current, 1);
    }
    initInfoBox(game);
    loop.screenBG = motif.titleBG;
    loop.scale = game.motifScale;
    loop.bgm = motif.titleBGM;
    game.startFadeIn(motif.titleScreen.fadeInTime);
    MLogger::log("Mode select init\n");
}

void MModeSelectData::initInfoBox(const MGameSystem& game)
{
    const MMotif& motif = *game.motif;
    boxSize[0] = motif.infoBoxSize[0];
    boxSize[1] = motif.infoBoxSize[1];
    const MSize screen = MGraphicsSystem::m_screenSize;
    const int x = (screen.width - boxSize[0]) / 2;
    const int shownY = (screen.height - boxSize[1]) / 2;
    // Hidden means fully above the screen with 5 pixels to spare. A box 150 high on a screen of
    // 240 is shown at y 45 and hidden at y -155.
    const int hiddenY = -boxSize[1] - 5;
    boxPos[0] = hiddenPos[0] = shownPos[0] = x;
    boxPos[1] = hiddenPos[1] = targetY = hiddenY;
    shownPos[1] = shownY;
    animating = open = false;
    direction = 0;
    progress = 0;
    std::snprintf(infoText, sizeof infoText,
                  "This is Velmora %i.%i.%i %s (%i.%02i.%02i), the emulator of the Korvane suite. ", 0, 1, 0,
                  "Beta 1", 2022, 8, 1);
}

// Returns true just for the frame in which an item is confirmed. An open info box or an earlier
// choice blocks the menu.
bool MModeSelectData::takeMenuInput(const MGameSystem& game, const MCommonLoop& loop)
{
    if (open || chosen)
        return false;
    const MTitleScreen& title = game.motif->titleScreen;
    if (loop.buttons & 0x1) {
        current = stepItem(current, -1);
        title.cursorMoveSnd.play(game.motifSounds);
    }
    if (loop.buttons & 0x4) {
        current = stepItem(current, 1);
        title.cursorMoveSnd.play(game.motifSounds);
    }
    // The directions take up the low four bits, at most 15 together, so 16 or more means another
    // button is down. The moves above run first: up plus a button, 17, confirms the item moved to.
    if (loop.buttons >= 16) {
        chosen = true;
        side = loop.inputPlayer + 1;
        title.cursorDoneSnd.play(game.motifSounds);
        return true;
    }
    return false;
}

void MModeSelectData::postInput(MGameSystem& game, MCommonLoop& loop)
{
    const bool leave = loop.keyboardKey == EscapeKey || g_quit;
    // Once a fade-out is counting down, input no longer changes the choice.
    if (!(loop.ended && loop.endCountdown >= 1)) {
        bool choseNow = takeMenuInput(game, loop);
        // animating stays true for as long as the box is open, so reading it does not let the demo
        // start.
        if (loop.buttons || animating)
            loop.idleTicks = 0;
        const int waitTime = game.motif->demoMode.titleWaitTime;
        // A wait time of -1 turns the demo off. The demo takes the versus item for side 1 and goes
        // through the same fade as a player's choice.
        if (waitTime != -1 && loop.idleTicks > waitTime && game.characterCount() > 0) {
            game.motif->demoActive = true;
            current = VersusItem;
            chosen = true;
            side = 1;
            choseNow = true;
        }
        if (loop.keyboardKey == InfoKey) {
            // The box can be turned round in mid-slide, because just the target changes and
            // updateInfoBox() goes on from where the box is.
            animating = true;
            open = !open;
            targetY = open ? shownPos[1] : hiddenPos[1];
        }
        if (leave) {
            current = ExitItem;
            chosen = true;
            choseNow = true;
        }
        // Starts the fade once: the loop must not be ending yet, or its countdown must stand at
        // -1. The countdown equals the fade time, so the screen lasts until the fade is done.
        if (choseNow && (!loop.ended || loop.endCountdown == -1)) {
            const int fadeOut = game.motif->titleScreen.fadeOutTime;
            game.fade(true, fadeOut);
            loop.ended = true;
            loop.endCountdown = fadeOut;
        }
    }
    // This comes after the block above so that it overrides the countdown set there. Escape or a
    // quit ends the screen without waiting, even in the middle of a fade-out.
    if (leave) {
        loop.ended = true;
        loop.endCountdown = 0;
    }
}

void MModeSelectData::postFrame(const MGameSystem& game, const MCommonLoop& loop)
{
    // The scroll stands still once an item is chosen, so the menu does not move during the
    // fade-out.
    if (!chosen)
        updateScroll(game.motif->titleScreen, loop);
    if (animating)
        updateInfoBox();
}

void MModeSelectData::updateScroll(const MTitleScreen& title, const MCommonLoop& loop)
{
    // Finds the row of the current item among the available ones, counted from 0. With items 0, 2
    // and 3 present and current at 3, place is 2.
    int place = -1;
    for (int i = 0; i <= current && i < ItemCount; ++i)
        place += items[i] ? 1 : 0;
    const int spacing = title.itemSpacing.y;
    const int at = place * spacing;
    const int limit = spacing * (title.visibleItems - 1);
    // Moves the target by up to two rows per frame until the current row is in view. With spacing
    // 13 and 5 visible rows limit is 52: row 5 lies at 65, so a target of 0 becomes 13, and the
    // second pass finds 52 and stops.
    for (int pass = 0; pass < 2; ++pass) {
        const int target = scrollTarget;
        if (at - target > limit)
            scrollTarget = target + spacing;
        else if (at - target < 0)
            scrollTarget = target - spacing;
    }
    if (scroll != scrollTarget) {
        // Covers a fifth of the distance plus one pixel; without the extra pixel the division
        // would give 0 for distances below 5. From 0 to 13 the scroll goes 3, 6, 8, 10 and then
        // 11, which the test below snaps to 13.
        const int step = (scrollTarget - scroll) / 5;
        scroll += scroll < scrollTarget ? step + 1 : step - 1;
    }
    // On frame 0 the scroll takes the target directly, so the opening shows no slide.
    if (std::abs(scrollTarget - scroll) < 3 || loop.frameCount == 0)
        scroll = scrollTarget;
}

void MModeSelectData::updateInfoBox()
{
    int& y = boxPos[1];
    if (y != targetY) {
        direction = targetY > y ? 1 : -1;
        // Moves 5 pixels plus a twelfth of the distance left: from -155 towards 45 that is 5 + 16
        // = 21, giving -134. The check below stops an overshoot at the target.
        y += 5 * direction + (targetY - y) / 12;
        if ((direction > 0 && y >= targetY) || (direction < 0 && y <= targetY)) {
            y = targetY;
            // animating is cleared just for a closed box. An open one at rest must keep it, since
            // render() draws the box by that flag.
            if (!open)
                animating = false;
        }
    } else if (!open) {
        animating = false;
    }
    const int range = shownPos[1] - hiddenPos[1];
    // Without the check, equal shown and hidden positions would divide by zero.
    progress = range ? float(y - hiddenPos[1]) / float(range) : 0.0f;
}

void MModeSelectData::render(const MGameSystem& game, const MCommonLoop& loop) const
{
    // The order sets the layers: the box covers the items and the bar is drawn last.
    renderItems(game, loop);
    if (animating)
        renderInfoBox(game);
    renderBottomBar(game);
}

void MModeSelectData::renderItems(const MGameSystem& game, const MCommonLoop& loop) const
{
    const MTitleScreen& title = game.motif->titleScreen;
    const float s = game.motifScale;
    const MSize screen = MGraphicsSystem::m_screenSize;
    const MIntPair pos = title.menuPos;
    const MIntPair spacing = title.itemSpacing;
    // Limits drawing to the visible rows and their margins, so rows partly scrolled out are cut.
    // The menu's coordinates are in screenpack units and need the scale here.
    MGraphicsSystem::setClipRect(
        MRect{0, int((pos.y - title.windowMargins[0]) * s), screen.width,
              int((pos.y + title.windowMargins[1] + (title.visibleItems - 1) * spacing.y) * s)});
    const double width = game.gameCoord.width;
    int n = 0;
    for (int i = 0; i < ItemCount; ++i) {
        if (!items[i])
            continue;
        // Where the item goes when the box is shown: even indexes left, odd ones right. At a width
        // of 320 that is -91 or 409, and progress 0.5 with pos.x 160 puts an even item at 160 -
        // 125 = 35.
        const int off = int(i % 2 == 0 ? width * -91 / 320 : width * 409 / 320);
        const int x = pos.x + int((off - pos.x) * progress);
        // n counts the rows drawn, so missing items leave no gap.
        const int y = pos.y + n++ * spacing.y - scroll;
        const bool highlighted = i == current && !game.motif->demoActive;
        if (highlighted && title.boxCursorVisible && !game.fadeRunning()) {
            const int v = cursorLevel(loop.frameCount);
            const std::int32_t* c = title.boxCursorCoords;
            // The rectangle is scaled by hand, while the text below is passed in unscaled menu
            // coordinates.
            MGraphicsSystem::fillRectAddAlpha(MRect{int((x + c[0]) * s), int((y + c[1]) * s), int((x + c[2]) * s),
                                                    int((y + c[3]) * s)},
                                              mColor(unsigned(v / 2), unsigned(v), unsigned(v)), 256, 256);
        }
        MGraphicsSystem::drawText(MPoint{x, y}, highlighted ? title.itemActiveFont : title.itemFont, items[i]);
    }
    // The clip is shared drawing state. It is opened to the whole screen again, otherwise the box
    // and the bar would be cut to the menu's rows.
    MGraphicsSystem::setClipRect(MRect{0, 0, screen.width - 1, screen.height - 1});
}

void MModeSelectData::renderInfoBox(const MGameSystem& game) const
{
    const int x = boxPos[0], y = boxPos[1], w = boxSize[0], h = boxSize[1];
    const int x2 = x + w, y2 = y + h;
    strokePanel(x, y, x2, y2);
    const MFont* font = infoFont(game);
    if (!font)
        return;
    const MMotif& motif = *game.motif;
    const MFontItem& item = motif.infoBoxFont;
    const MColor color = mColor(unsigned(std::min(item.red, 255)), unsigned(std::min(item.green, 255)),
                                unsigned(std::min(item.blue, 255)));
    const int fh = font->m_size.height;
    // g_textMode is global, so the old value is put back at the end. The return for a missing font
    // comes before the change.
    const int keptMode = g_textMode;
    g_textMode = 2;
    const auto text = [&](int tx, int ty, const char* t) {
        MGraphicsSystem::drawText(MPointF{float(tx), float(ty)}, MPointF{1, 1}, font, item.bank, item.alignment,
                                  color, t);
    };
    if (!motif.infoBoxText.isEmpty()) {
        // The motif's text has the upper three quarters, a white line follows and the built-in
        // text stands below it. For a height of 100 the clip ends at y + 74 and the line starts at
        // y + 75. Without a motif text the built-in one moves to the top.
        MGraphicsSystem::setClipRect(MRect{x, y, x2 - 9, y + 3 * h / 4 - 1});
        text(x + 10, y + fh + 6, motif.infoBoxText.constData());
        MGraphicsSystem::setClipRect(MRect{x, y, x2, y2});
        MGraphicsSystem::fillRectAddAlpha(MRect{x + 10, y + 3 * h / 4, x2 - 10, y + 3 * h / 4 + 1},
                                          mColor(255, 255, 255), 256, 0);
        text(x + 10, y + 3 * h / 4 + fh + 6, infoText);
    } else {
        text(x + 10, y + fh + 6, infoText);
    }
    text(x + 10, y + fh + h - 21, "Press F1 to continue.");
    g_textMode = keptMode;
    const MSize screen = MGraphicsSystem::m_screenSize;
    MGraphicsSystem::setClipRect(MRect{0, 0, screen.width - 1, screen.height - 1});
}

void MModeSelectData::renderBottomBar(const MGameSystem& game) const
{
    const MSize screen = MGraphicsSystem::m_screenSize;
    int y = screen.height - 2;
    // While a fade runs the bar is shifted down by 10 pixels times the fade amount, so 0.5 gives
    // 5.
    if (game.fadeRunning())
        y += int(10 * game.fadeAmount());
    MGraphicsSystem::fillRectAddAlpha(MRect{0, y - 5, screen.width - 1, y + 1}, c_panel, 256, 128);
    const MFont* font = game.font4x6;
    // The demo sets current to VersusItem, which is not 0, so its notice replaces the version and
    // the prompts during the fade.
    if (game.motif->demoActive && current != 0) {
        MGraphicsSystem::drawText(MPointF{float(screen.width - 4), float(y)}, MPointF{1, 1}, font, 0, -1, c_barText,
                                  "Loading demo");
        return;
    }
    char version[64];
    versionText(version, sizeof version);
    MGraphicsSystem::drawText(MPointF{2, float(y)}, MPointF{1, 1}, font, 0, 1, c_barText, version);
    const float centre = float(screen.width / 2 - 1);
    // The two prompts trade places as the box slides: at progress 0 the second waits 18 pixels
    // lower, beyond the screen's bottom edge, at 0.5 both are 9 lower, and at 1 the first has
    // gone.
    MGraphicsSystem::drawText(MPointF{centre, float(y + int(18 * progress))}, MPointF{1, 1}, font, 0, 0, c_barText,
                              "Press F1 for info");
    MGraphicsSystem::drawText(MPointF{centre, float(y + 18 - int(18 * progress))}, MPointF{1, 1}, font, 0, 0,
                              c_barText, "Press F1 to continue");
}

} // namespace Engine
