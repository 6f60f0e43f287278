// The versus screen: both teams' first members in their big portraits with the teams' names
// and, in arcade runs, the match number.
#include "engine/screens/mversusscreen.h"

#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/screens/mselectinfo.h"
#include "engine/support/mlogger.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// The loop carries its screen state untyped; this alias gives the render passes their MVersusData
// from it.
constexpr auto dataOf = &screenData<MVersusData>;

bool init(MCommonLoop* loop)
{
    const MMotif& motif = *g_system->motif;
    startVersusScreen(*loop, motif.versusBG, motif.versusBGM, motif.versusScreen.fadeInTime);
    MLogger::log("Versus screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    freeScreenData<MVersusData>(loop);
    MLogger::log("End of versus screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    confirmVersusScreen(*loop, g_system->motif->versusScreen.fadeOutTime);
    return true;
}

// The escape is handled before the time check, and loop->ended is read again after it, so a screen
// that is already ended is not ended a second time here.
bool postFrame(MCommonLoop* loop)
{
    MGameSystem& game = *g_system;
    const MVersusScreen& screen = game.motif->versusScreen;
    // A negative bgStopTime turns the stop off. With bgStopTime 60 the background's motion is held
    // from frame 60 on.
    if (screen.bgStopTime >= 0 && loop->frameCount >= screen.bgStopTime && loop->screenBG)
        loop->screenBG->motionHeld = true;
    escapeVersusScreen(*loop);
    // From screen.time on, the loading item is updated on each frame, and the screen ends by
    // itself on the first of these frames with no pre-cache running. A long load therefore
    // lengthens the screen.
    if (!loop->ended && loop->frameCount >= screen.time) {
        screen.loading.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts,
                              MPointF{0, 0}, MPointF{1, 1}, false);
        if (!charactersPreCaching(game))
            endScreen(*loop, screen.fadeOutTime);
    }
    return true;
}

// Runs once per layer. Portraits and the match text are drawn when their own layer equals this
// one, the names on layer 1 whatever the motif says.
void render(const MVersusData& data, const MVersusScreen& screen, int layer)
{
    const MGameSystem& game = *g_system;
    for (int side = 0; side < 2; ++side) {
        const MVersusScreen::Side& block = screen.sides[side];
        // Team 1 fills cells 0 to 3 and team 2 cells 4 to 7, so side 1 starts at cell 4.
        MSelectCell* const* team = data.cells + 4 * side;
        const MSelectCell* first = team[0];
        // A negative find means that the sprite 9000,1 is absent; the portrait is then left out
        // while the names still appear.
        if (first && layer == block.portrait.layer && first->sprites
            && first->sprites->m_sprites->find(9000, 1) >= 0)
            block.portrait.update(game.sysExplods, first->sprites, nullptr, nullptr, MPointF{0, 0},
                                  MPointF{first->localScale, first->localScale}, true);
        if (layer != 1)
            continue;
        for (int i = 0; i < 4; ++i) {
            if (!team[i])
                continue;
            // The place follows the slot and not the number of names drawn: with namePos.y 20 and
            // a spacing of 14, slot 2 stands at 48 even when slot 1 is empty.
            const MPoint at{block.namePos.x + i * block.nameSpacing.x, block.namePos.y + i * block.nameSpacing.y};
            MGraphicsSystem::drawText(at, block.nameFont, team[i]->displayName);
        }
    }
    if (game.humanSide != 0 && layer == screen.match.layer && screen.match.kind == MMenuItem::Text) {
        char text[256];
        MVersusData::matchText(screen.match.text, game.matchCounter, text, sizeof text);
        // The item is copied below because the motif is const here and externalText points into
        // this stack buffer; the copy ends with the block, so no pointer to the buffer stays
        // behind.
        MMenuItem match = screen.match;
        match.externalText = text;
        match.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts, MPointF{0, 0},
                     MPointF{1, 1}, true);
    }
}

void renderLayer0(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->versusScreen, 0);
}

void renderLayer1(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->versusScreen, 1);
}

} // namespace

// Member m of team t goes to cell 4 * t + m, so the third member of the second team is cell 6.
// Both screens' render functions index by this layout.
void MVersusData::fill(const MGameSystem& game)
{
    for (int team = 0; team < 2; ++team)
        for (int member = 0; member < 4; ++member)
            cells[4 * team + member] = game.selectCellOf(game.teamMemberCharacter(team, member));
}

// Writes into the loop's MVersusData, so that has to exist before the call.
void startVersusScreen(MCommonLoop& loop, MBGDef* background, MBGM* music, int fadeInTime)
{
    MGameSystem& game = *g_system;
    screenData<MVersusData>(&loop)->fill(game);
    loop.screenBG = background;
    loop.scale = game.motifScale;
    loop.bgm = music;
    game.startFadeIn(fadeInTime);
}

// Nothing here stores a press made while the pre-cache runs; the buttons are simply looked at
// again on the next call.
void confirmVersusScreen(MCommonLoop& loop, int fadeOutTime)
{
    if (screenEnding(loop))
        return;
    if (!loop.ended && (loop.buttons & c_confirmButtons) && !charactersPreCaching(*g_system))
        endScreen(loop, fadeOutTime);
}

void escapeVersusScreen(MCommonLoop& loop)
{
    if (!loop.escape || loop.ended)
        return;
    MGameSystem& game = *g_system;
    // The pre-cache is aborted first, so that leaving by escape need not wait for it as the
    // confirm press does. The fade-out is a fixed 10 and not the motif's time.
    if (game.characters)
        game.characters->preCache.abort();
    endScreen(loop, 10);
}

// Without a characters object nothing counts as running, so the screens are free to end.
bool charactersPreCaching(const MGameSystem& game)
{
    return game.characters && game.characters->preCache.isRunning();
}

// Needs a size of at least 1 for the terminator. "Match %i" with counter 3 gives "Match 3". The
// format never reaches printf: another conversion such as "%s", or a lone "%" at the end, is
// copied as it stands.
void MVersusData::matchText(const char* format, int counter, char* out, int size)
{
    int n = 0;
    // Cuts the piece to the room left before the terminator: with size 8 and n at 6 the room is 1,
    // so "12" is stored as "1".
    const auto put = [&](const char* text, int length) {
        const int room = size - 1 - n;
        const int taken = length < room ? length : room;
        std::memcpy(out + n, text, std::size_t(taken > 0 ? taken : 0));
        n += taken > 0 ? taken : 0;
    };
    for (const char* p = format; *p && n < size - 1; ++p) {
        if (*p != '%') {
            put(p, 1);
            continue;
        }
        if (p[1] == '%') {
            put("%", 1);
            ++p;
        } else if (p[1] == 'i' || p[1] == 'd') {
            // A 32-bit int takes at most 11 characters and the terminator, so snprintf's result is
            // also the length stored.
            char number[16];
            put(number, std::snprintf(number, sizeof number, "%i", counter));
            ++p;
        } else {
            put(p, 1);
        }
    }
    out[n] = '\0';
}

bool versusCommonLoop(MCommonLoop& loop)
{
    return startScreenLoop<MVersusData>(loop, MCommonLoop::Versus, 10, 10,
                                        {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1});
}

} // namespace Engine
