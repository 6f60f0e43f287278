// The victory screen: the winner's portrait, name and victory quote.
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mscreenloop.h"
#include "engine/screens/mselectinfo.h"
#include "engine/screens/mversusscreen.h"
#include "engine/support/mlogger.h"

namespace Engine {

namespace {

constexpr auto dataOf = &screenData<MVersusData>;

bool init(MCommonLoop* loop)
{
    const MMotif& motif = *g_system->motif;
    startVersusScreen(*loop, motif.victoryBG, motif.victoryBGM, motif.victoryScreen.fadeInTime);
    MLogger::log("Victory screen init\n");
    return true;
}

bool deinit(MCommonLoop* loop)
{
    freeScreenData<MVersusData>(loop);
    MLogger::log("End of victory screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    confirmVersusScreen(*loop, g_system->motif->victoryScreen.fadeOutTime);
    return true;
}

// Nothing is drawn or updated for the wait here: past its time the screen just stays up until the
// pre-cache has finished, unless escape ends it first.
bool postFrame(MCommonLoop* loop)
{
    escapeVersusScreen(*loop);
    const MGameSystem& game = *g_system;
    const MVictoryScreen& screen = game.motif->victoryScreen;
    if (!loop->ended && loop->frameCount >= screen.time && !charactersPreCaching(game))
        endScreen(*loop, screen.fadeOutTime);
    return true;
}

// The item's pass: layer 0 draws the items of layer 0, layer 1 all the others.
bool inPass(const MMenuItem& item, int layer)
{
    // Comparing the two tests sends layers such as 2 or -1 to pass 1, so an item is drawn in
    // exactly one of the two passes.
    return (item.layer == 0) == (layer == 0);
}

void render(const MVersusData& data, const MVictoryScreen& screen, bool firstFrame, int layer)
{
    const MGameSystem& game = *g_system;
    const int winner = game.matchWinnerSide();
    // Without a winner the quote is left out as well as the portrait and the name.
    if (winner == 0)
        return;
    // The winner is counted from 1, so side 2 reads cell 4, its team's first member.
    const MSelectCell* cell = data.cells[4 * (winner - 1)];
    if (cell && cell->sprites && inPass(screen.portrait, layer)) {
        // A copy, because the fallback below changes the sprite numbers and the motif has to keep
        // its own.
        MMenuItem portrait = screen.portrait;
        if (cell->sprites->m_sprites->find(portrait.spriteGroup, portrait.spriteIndex) < 0) {
            // Logged on frame 0 alone; otherwise the line would be repeated for each frame drawn.
            if (firstFrame)
                MLogger::log(game.logRing, "Info: %s has no victory portrait. Using 9000,1.\n", cell->displayName);
            portrait.spriteGroup = 9000;
            portrait.spriteIndex = 1;
        }
        // Looked up again because the fallback sprite may be absent too. Then no portrait is
        // drawn, but the name and the quote still are.
        if (cell->sprites->m_sprites->find(portrait.spriteGroup, portrait.spriteIndex) >= 0)
            portrait.update(game.sysExplods, cell->sprites, nullptr, nullptr, MPointF{0, 0},
                            MPointF{cell->localScale, cell->localScale}, true);
    }
    // The name has no layer test of its own and goes with pass 1.
    if (layer == 1 && cell)
        MGraphicsSystem::drawText(MPoint{screen.namePos.x, screen.namePos.y}, screen.nameFont, cell->displayName);
    if (inPass(screen.winQuote, layer)) {
        MMenuItem quote = screen.winQuote;
        const char* text = game.victoryQuoteText();
        // An empty quote is turned into null, so the item gets the same value for an empty text as
        // for none.
        quote.externalText = text && *text ? text : nullptr;
        quote.update(game.sysExplods, game.motifSprites, game.motifAnimations, game.motifFonts, MPointF{0, 0},
                     MPointF{1, 1}, true);
    }
}

void renderLayer0(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->victoryScreen, loop->frameCount == 0, 0);
}

void renderLayer1(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->victoryScreen, loop->frameCount == 0, 1);
}

} // namespace

// The two 10s stand where the win screen passes its fade-in and fade-out times. Here init starts
// the fade-in with the motif's time, and the motif's fade-out time is passed when a confirm press
// or the elapsed time ends the screen.
bool victoryCommonLoop(MCommonLoop& loop)
{
    return startScreenLoop<MVersusData>(loop, MCommonLoop::Victory, 10, 10,
                                        {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1});
}

} // namespace Engine
