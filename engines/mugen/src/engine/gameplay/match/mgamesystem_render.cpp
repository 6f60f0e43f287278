// The fight's drawing: stage layers, cut bars, screen colour, shadows, players, projectiles,
// explods, after-images, layered sprites, persistent animations, debug overlays and the combo
// counters, in order.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/match/mtextformat.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mfont.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"
#include "engine/support/saturated.h"

#include <algorithm>

namespace Engine {

namespace {

enum AssertFlag { GlobalNoShadow = 6, NoBarDisplay = 8, NoBG = 9, NoFG = 10 };

void setUserPalFX(const MPalFXInfo* effect)
{
    // Only the pointer is stored, so the effect must live until the next call replaces it. The
    // combined drawing effect is worked out here as well, so the two must be changed together
    // through this function.
    MGraphicsSystem::m_userPalFX = effect;
    if (effect)
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX.combined(*effect);
    else
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
}

MColor packed(const unsigned char* rgb)
{
    // Byte 0 goes into the lowest bits: 0x10, 0x20, 0x30 become 0x302010.
    return MColor(rgb[0]) | MColor(rgb[1]) << 8 | MColor(rgb[2]) << 16;
}

// What a text item of an existing font takes on the screen; other items take nothing.
int textWidth(const MMenuItem& item, const char* text, MFont* const* fonts)
{
    const int font = item.fontItem.font;
    if (item.kind != MMenuItem::Text || font < 0 || font > 9 || !fonts[font])
        return 0;
    return int(float(fonts[font]->textWidth(text, -1)) * item.scale.x);
}

} // namespace

bool MGameSystem::canRender(const MPlayer* player) const
{
    if (!player)
        return false;
    // A helper has no side of its own in the switch, so it follows its root's slot; without a
    // root, any slot above 4 is not drawn.
    const MPlayer* judged = player->root ? player->root : player;
    switch (judged->slot) {
    case 1:
    case 3:
        return showPlayer1;
    case 2:
    case 4:
        return showPlayer2;
    default:
        return false;
    }
}

void MGameSystem::renderStageLayer(int layer)
{
    // Set for this layer only and taken off afterwards, or later drawing would take on the
    // background's effect.
    setUserPalFX(&bgGroupPalFX);
    stageBG->render(layer);
    setUserPalFX(nullptr);
}

// Covers the strip that the shake or the camera's cut leaves bare at an edge of the screen.
void MGameSystem::renderCutBars()
{
    const MCamera& c = *camera;
    const double k = gameCoord.width / stage->localWidth;
    const int w = MGraphicsSystem::m_screenSize.width;
    const int h = MGraphicsSystem::m_screenSize.height;
    if (c.shakeOffset > 0 || c.cutBottom < 0) {
        // The overdraw hides part of the gap. With k at 2, an offset of 3, no cut and an
        // overdrawLow of 4, the bar is 6 - 4 = 2 pixels high, from h - 2 to h - 1. A negative cut
        // makes it higher.
        const int bar = int(c.shakeOffset * k - c.cutBottom - stage->overdrawLow);
        if (bar > 0)
            MGraphicsSystem::fillRectAddAlpha(MRect{0, h - bar, w - 1, h - 1}, 0, 256, 0);
    }
    if (c.shakeOffset < 0 || c.cutTop < 0) {
        const int bar = int(-c.shakeOffset * k - c.cutTop - stage->overdrawHigh);
        if (bar > 0)
            MGraphicsSystem::fillRectAddAlpha(MRect{0, 0, w - 1, bar - 1}, 0, 256, 0);
    }
}


void MGameSystem::drawPlayers()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active && p->visible && canRender(p))
            p->draw();
    }
    // A second pass, so the projectiles' draw calls come after those of all the players.
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active && p->projectiles && canRender(p))
            p->projectiles->draw();
    }
}

void MGameSystem::drawAfterImages()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (!p || !p->active || !canRender(p))
            continue;
        if (p->afterImage)
            p->afterImage->draw(int(p->pos.y), p->sprPriority);
        if (p->projectiles)
            p->projectiles->drawAfterImage();
    }
}

void MGameSystem::renderShadows()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        // Shadows do not ask canRender, so hiding a side's players leaves their shadows. A player
        // can opt out through its own NoShadow flag.
        if (p && p->active && p->visible && !p->assertSpecial[MPlayer::NoShadow])
            p->drawShadow();
    }
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active && p->projectiles)
            p->projectiles->drawShadow();
    }
    if (explods)
        explods->drawShadow();
}

void MGameSystem::drawExplods(MExplods* pool, int layer)
{
    if (pool)
        pool->draw(layer);
}

void MGameSystem::drawDebugOverlays()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active)
            p->drawDebugInfo();
    }
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active && p->projectiles)
            p->projectiles->drawDebugInfo();
    }
}

void MGameSystem::gameLoopRender()
{
    // An EnvColor hides the stage, the shadows and the animations under the players while it
    // runs; its colour shows only for a positive time, never for time -1.
    const bool hidden = envColor.time != 0;
    const bool colour = envColor.time > 0;
    const bool stageShown = stageLoaded() && stageBG;
    if (!hidden) {
        // With the background switched off the screen must be cleared, as no stage layer paints
        // over the previous frame.
        if (!drawBackgrounds || assertSpecial[NoBG]) {
            MGraphicsSystem::clearScreen(0);
        } else if (stageShown) {
            renderStageLayer(0);
            renderCutBars();
        }
    }
    // Comes after the background, which can be drawn without players.
    if (!playerList)
        return;
    const bool assets = roundInfo && roundInfo->assetsCreated;
    // The fight screen's bars; the demo shows them only when its screenpack asks.
    const bool barsShown = assets && loop.id == MCommonLoop::Match && !assertSpecial[NoBarDisplay]
                           && (!demoRunning() || motif->demoMode.fightBarsDisplay);
    // Null when the bars are hidden, so the three layers below share one decision.
    const MFightScreen* bars = barsShown ? fightScreen : nullptr;
    if (bars)
        bars->render(0);
    // The bars follow life and power once a drawn frame.
    if (assets) {
        // Only the fighters' slots have bars. This runs even while the bars are hidden, so they
        // are up to date when they come back.
        for (int slot = 1; slot <= 4; ++slot) {
            if (MPlayer* p = playerList->at(slot)) {
                p->updateLife();
                p->updatePower();
            }
        }
    }
    // With under set, the colour is laid down before the players and they stay visible on it.
    // Otherwise the clear comes later and covers them, leaving only what is drawn after it.
    if (colour && envColor.under)
        MGraphicsSystem::clearScreen(packed(envColor.color));
    if (!hidden && drawShadows && !assertSpecial[GlobalNoShadow])
        renderShadows();
    if (!hidden)
        drawPersistAnims();
    drawPlayers();
    drawExplods(explods, 0);
    drawExplods(sysExplods, 0);
    drawAfterImages();
    // Empties the sprite queue before the explods of layer 1, so that what they add is drawn over
    // the earlier sprites.
    renderPrioritySprites();
    drawExplods(explods, 1);
    renderPrioritySprites();
    if (bars)
        bars->render(1);
    if (drawBackgrounds && !assertSpecial[NoFG] && stageShown)
        renderStageLayer(1);
    drawExplods(sysExplods, 1);
    if (colour && !envColor.under)
        MGraphicsSystem::clearScreen(packed(envColor.color));
    // Drawn a second time, above the players and even during an EnvColor, unlike the call before
    // the players.
    drawPersistAnims();
    drawExplods(explods, 2);
    renderPrioritySprites();
    if (loop.id != MCommonLoop::Match)
        return;
    if (bars)
        bars->render(2);
    drawDebugOverlays();
    drawComboCounters();
    // After the drawing, so a change in a timer or a slide shows in the next frame.
    updateComboTimers();
}

// The counter shakes on the first ticks of its display: 1, 2, 1, 0, 1, 0, 1 pixels of a
// 320-wide game.
int MGameSystem::comboShake(const MCombo& look, const MComboRecord& combo) const
{
    if (!look.counterShake)
        return 0;
    // displayTime counts down, so the difference is the number of ticks shown so far. On a
    // 640-wide game the shakes are 2 and 4 pixels.
    const int shown = look.displayTime - combo.displayTime;
    if (shown == 1 || shown == 3 || shown == 5 || shown == 7)
        return int(gameCoord.width / 320);
    return shown == 2 ? int(2 * gameCoord.width / 320) : 0;
}

// Team 1's counter leads its text from the left; team 2's text ends at the slide's x with
// the counter before it.
void MGameSystem::drawComboCounters()
{
    if (!fightScreen)
        return;
    MFightScreen& screen = *fightScreen;
    for (int t = 0; t < 2; ++t) {
        const MComboRecord& combo = roundInfo->combos[t];
        // A single hit is not shown as a combo.
        if (combo.shownHits < 2)
            continue;
        MCombo& look = screen.combos[t];
        char* counterText = roundInfo->comboTexts[t][0];
        char* text = roundInfo->comboTexts[t][1];
        const int hits[1] = {combo.shownHits};
        const MTextFormat format(hits, 1, nullptr, 0);
        format.apply(look.counterFormat, counterText, sizeof roundInfo->comboTexts[t][0]);
        format.apply(look.textFormat, text, sizeof roundInfo->comboTexts[t][1]);
        const float x = float(combo.slideX);
        const float y = float(look.pos.y);
        const float dx = float(comboShake(look, combo));
        MPointF counterAt{x + dx, y};
        MPointF textAt{x + float(textWidth(look.counter, counterText, screen.fonts)), y};
        // Mirrored for team 2, the shake included: with x at 600, a text 80 wide and a shake of 2,
        // the counter is placed at 518.
        if (t == 1) {
            textAt = MPointF{x, y};
            counterAt = MPointF{x - dx - float(textWidth(look.text, text, screen.fonts)), y};
        }
        // The items point into roundInfo's buffers instead of local ones, so the text outlives
        // this call.
        look.counter.externalText = counterText;
        look.text.externalText = text;
        setUserPalFX(&fightGroupPalFX);
        look.counter.update(sysExplods, screen.sprites, screen.animations, screen.fonts, counterAt, MPointF{1, 1},
                            true);
        look.text.update(sysExplods, screen.sprites, screen.animations, screen.fonts, textAt, MPointF{1, 1}, true);
        setUserPalFX(nullptr);
    }
}

// Draws the queued sprites in the queue's order and empties it. It is called several times a
// frame, each time for what was added since the last call.
void MGameSystem::renderPrioritySprites()
{
    if (!prioritySprites)
        return;
    // Each entry sets its own effect and remap table, so the caller's are kept here and put back
    // after the loop.
    const MPalFXInfo* savedPalFX = MGraphicsSystem::m_userPalFX;
    const MPaletteRemapTable* savedRemap = MSprites::s_remapTable;
    for (unsigned i = 0; i < prioritySprites->count(); ++i) {
        const MPrioritySprite* entry = prioritySprites->at(i);
        if (!entry || !entry->sprites || !entry->sprites->m_sprites)
            continue;
        const MSprite* sprite = entry->sprites->m_sprites->itemAt(entry->sprite);
        if (!sprite)
            continue;
        MSprites::s_remapTable = entry->remapTable;
        setUserPalFX(entry->palFX);
        MGraphicsSystem::drawSprite(sprite, entry->sprites->remappedPalette(sprite->m_palette), entry->packet);
    }
    setUserPalFX(savedPalFX);
    MSprites::s_remapTable = savedRemap;
    // Without this the next call in the same frame would draw the same sprites again.
    prioritySprites->clear();
}

void MGameSystem::updateComboTimers()
{
    if (slowCounter != 0 || !fightScreen)
        return;
    const int step = int(3 * gameCoord.width / 320);
    for (int t = 0; t < 2; ++t) {
        MComboRecord& combo = roundInfo->combos[t];
        const MCombo& look = fightScreen->combos[t];
        // held has to be set again between two updates, or the combo is over. Only hits falls to
        // 0; shownHits keeps the number on the screen while the counter stays and slides out.
        if (!combo.held)
            combo.hits = 0;
        combo.held = false;
        if (combo.displayTime > 0) {
            // Widened to 64 bits so that the subtraction cannot overflow.
            const std::int64_t d = std::int64_t(look.pos.x) - combo.slideX;
            if (d != 0) {
                // Covers an eighth of the way plus one pixel, so the slide slows down but still
                // arrives once d / 8 is 0. From 0 to 80 it goes to 11, then by 8 + 1 to 20.
                const int moved = saturated(combo.slideX + d / 8 + (d > 0 ? 1 : -1));
                // Clamped at the goal, which the extra pixel could otherwise overshoot.
                combo.slideX = d > 0 ? std::min(moved, int(look.pos.x)) : std::max(moved, int(look.pos.x));
            }
            --combo.displayTime;
        }
        // The slide out waits until the display time is over and no combo is running. It moves by
        // a fixed step, 6 pixels on a 640-wide game.
        if (combo.hits <= 1 && combo.displayTime == 0 && combo.slideX != look.startX) {
            const int towards = look.startX > combo.slideX ? step : -step;
            const int moved = saturatedSum(combo.slideX, towards);
            const bool reached = towards > 0 ? moved >= look.startX : moved <= look.startX;
            combo.slideX = reached ? int(look.startX) : moved;
            if (reached)
                combo.shownHits = 0;
        }
    }
}

} // namespace Engine
