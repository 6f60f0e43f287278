// The continue screen: the human team's players in their continue pose with a Yes / No
// choice that becomes the game's continue flag.
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mscreenfactories.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mposescreen.h"
#include "engine/screens/mscreenloop.h"
#include "engine/support/mlogger.h"

namespace Engine {

namespace {

// Pose number passed to MPoseData::init for the players shown on this screen.
constexpr int c_continuePose = 5500;
constexpr int c_left = 0x8;
constexpr int c_right = 0x2;
constexpr MColor c_black = mColor(0, 0, 0);
constexpr MColor c_white = mColor(255, 255, 255);
constexpr MColor c_grey = mColor(128, 128, 128);

constexpr auto dataOf = &screenData<MPoseData>;

// Yes is preselected, so a confirm press without any direction continues the match.
bool init(MCommonLoop* loop)
{
    MPoseData& data = *dataOf(loop);
    data.init(*g_system, c_continuePose, false);
    data.yesSelected = true;
    MLogger::log("Continue screen init\n");
    return true;
}

// The choice lives in the screen data, so it has to be copied to the game before freeScreenData is
// called.
bool deinit(MCommonLoop* loop)
{
    g_system->continueMatch = dataOf(loop)->yesSelected;
    freeScreenData<MPoseData>(loop);
    MLogger::log("End of continue screen loop\n");
    return true;
}

bool postInput(MCommonLoop* loop)
{
    // Once the screen is ending, input is ignored, so the answer can't change during the fade out.
    if (screenEnding(*loop) || loop->ended)
        return true;
    MPoseData& data = *dataOf(loop);
    // Escape answers No and is tested ahead of the side check, so it works whichever player's
    // input is being handled.
    if (loop->escape) {
        data.yesSelected = false;
        endScreen(*loop, loop->fadeOutTime);
        return true;
    }
    if (!MPoseData::sideCounts(*g_system, loop->inputPlayer))
        return true;
    // Directions are applied before the confirm test, so pressing right and confirm together ends
    // with No. With left and right both set, No wins because right is tested last.
    if (loop->buttons & c_left)
        data.yesSelected = true;
    if (loop->buttons & c_right)
        data.yesSelected = false;
    if (loop->buttons & c_confirmButtons)
        endScreen(*loop, loop->fadeOutTime);
    return true;
}

bool postFrame(MCommonLoop*)
{
    g_system->halveGroupPalettes();
    return true;
}

void drawDefault(float x, float y, int alignment, MColor color, const char* text)
{
    MGraphicsSystem::drawText(MPointF{x, y}, MPointF{1, 1}, g_system->font6x9, 0, alignment, color, text);
}

// Both layer passes come through here; the built-in texts belong to layer 1 only.
void render(const MPoseData& data, const MContinueScreen& screen, int layer)
{
    const MGameSystem& game = *g_system;
    const float s = game.motifScale;
    // The built-in texts are placed in scaled coordinates: pos.x 160 at a motifScale of 2 gives
    // 320. The offsets around it stay unscaled.
    const float x = screen.pos.x * s;
    const float y = screen.pos.y * s;
    // Sprites, animations and fonts must come from the same source, so one condition picks all
    // three. It also keeps a null fightScreen from being dereferenced.
    const bool oneX = game.motif->isOneX() && game.fightScreen;
    MSprites* sprites = oneX ? game.fightScreen->sprites : game.motifSprites;
    MAnimations* animations = oneX ? game.fightScreen->animations : game.motifAnimations;
    MFont* const* fonts = oneX ? game.fightScreen->fonts : game.motifFonts;
    // The black copy is drawn first, one pixel right and down, and becomes the shadow of the white
    // text.
    if (layer == 1 && !screen.continueItem.hasKind()) {
        drawDefault(x + 1, y + 1, 0, c_black, "Continue?");
        drawDefault(x, y, 0, c_white, "Continue?");
    }
    // The kind of the yes item alone decides whether both built-in words are drawn; the no item is
    // not consulted.
    if (layer == 1 && !screen.yes.hasKind()) {
        drawDefault(x - 9, y + 21, -1, c_black, "Yes");
        drawDefault(x - 10, y + 20, -1, data.yesSelected ? c_white : c_grey, "Yes");
        drawDefault(x + 11, y + 21, 1, c_black, "No");
        drawDefault(x + 10, y + 20, 1, data.yesSelected ? c_grey : c_white, "No");
    }
    // Items get the unscaled position, unlike the built-in texts above.
    const MPointF at{float(screen.pos.x), float(screen.pos.y)};
    // Three items are updated per pass: the question and one variant of each answer, with the
    // active variant on the selected side.
    for (const MMenuItem* item : {&screen.continueItem, data.yesSelected ? &screen.yesActive : &screen.yes,
                                  data.yesSelected ? &screen.no : &screen.noActive}) {
        // Layer 0 items go with pass 0 and any other layer with pass 1, so an item of layer 2 is
        // still drawn.
        if ((item->layer == 0) == (layer == 0))
            item->update(game.sysExplods, sprites, animations, fonts, at, MPointF{1, 1}, true);
    }
}

void renderLayer0(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->continueScreen, 0);
}

void renderLayer1(MCommonLoop* loop)
{
    render(*dataOf(loop), g_system->motif->continueScreen, 1);
}

} // namespace

// A loop that fails to start is reported with false, and matchAssets is left as it was.
bool continueCommonLoop(MCommonLoop& loop)
{
    if (!startScreenLoop<MPoseData>(loop, MCommonLoop::Continue, 10, 10,
                                    {&init, &deinit, &postInput, &postFrame, &renderLayer0, &renderLayer1}))
        return false;
    loop.matchAssets = true;
    return true;
}

} // namespace Engine
