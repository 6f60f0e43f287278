// The fight's drawing: stage layers, cut bars, screen colour, shadows, players, projectiles,
// explods, after-images, layered sprites, persistent animations, debug overlays and the combo
// counters, in order.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/gameplay/stage/mstage.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprite.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mmotif.h"

#include <algorithm>

namespace Engine {

namespace {

enum AssertFlag { GlobalNoShadow = 6, NoBarDisplay = 8, NoBG = 9, NoFG = 10 };

void setUserPalFX(const MPalFXInfo* effect)
{
    MGraphicsSystem::m_userPalFX = effect;
    if (effect)
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX.combined(*effect);
    else
        MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
}

MColor packed(const unsigned char* rgb)
{
    return MColor(rgb[0]) | MColor(rgb[1]) << 8 | MColor(rgb[2]) << 16;
}

} // namespace

bool MGameSystem::canRender(const MPlayer* player) const
{
    if (!player)
        return false;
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
    setUserPalFX(&bgGroupPalFX);
    stageBG->render(layer);
    setUserPalFX(nullptr);
}

void MGameSystem::renderCutBars()
{
    const MCamera& c = *camera;
    const double k = gameCoord.width / stage->localWidth;
    const int w = MGraphicsSystem::m_screenSize.width;
    const int h = MGraphicsSystem::m_screenSize.height;
    if (c.shakeOffset > 0 || c.cutBottom < 0) {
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

// EnvColor's time -1 runs for ever: it hides the stage and shows its colour like any
// running colour.
bool MGameSystem::envColorRunning() const
{
    return envColor.time > 0 || envColor.time == -1;
}

void MGameSystem::drawPlayers()
{
    for (int slot = playerList->first; slot <= playerList->last; ++slot) {
        const MPlayer* p = playerList->at(slot);
        if (p && p->active && p->visible && canRender(p))
            p->draw();
    }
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
    const bool colour = envColorRunning();
    const bool stageShown = stageLoaded() && stageBG;
    if (!colour) {
        if (!drawBackgrounds || assertSpecial[NoBG]) {
            MGraphicsSystem::clearScreen(0);
        } else if (stageShown) {
            renderStageLayer(0);
            renderCutBars();
        }
    }
    if (!playerList)
        return;
    const bool assets = roundInfo && roundInfo->assetsCreated;
    // The fight screen's bars; the demo shows them only when its screenpack asks.
    const bool barsShown = assets && loop.id == MCommonLoop::Match && !assertSpecial[NoBarDisplay]
                           && (!demoRunning() || motif->demoMode.fightBarsDisplay);
    const MFightScreen* bars = barsShown ? fightScreen : nullptr;
    if (bars)
        bars->render(0);
    if (assets) {
        for (int slot = 1; slot <= 4; ++slot) {
            if (MPlayer* p = playerList->at(slot))
                p->updateLife();
        }
    }
    if (colour && envColor.under)
        MGraphicsSystem::clearScreen(packed(envColor.color));
    if (!colour && drawShadows && !assertSpecial[GlobalNoShadow])
        renderShadows();
    if (!colour)
        drawPersistAnims(true);
    drawPlayers();
    drawExplods(explods, 0);
    drawExplods(sysExplods, 0);
    drawAfterImages();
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
    drawPersistAnims(false);
    drawExplods(explods, 2);
    renderPrioritySprites();
    if (loop.id != MCommonLoop::Match)
        return;
    if (bars)
        bars->render(2);
    drawDebugOverlays();
    updateComboTimers();
}

void MGameSystem::renderPrioritySprites()
{
    if (!prioritySprites)
        return;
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
        if (!combo.held)
            combo.hits = 0;
        combo.held = false;
        if (combo.displayTime > 0) {
            const int d = look.pos.x - combo.slideX;
            if (d != 0) {
                const int moved = combo.slideX + d / 8 + (d > 0 ? 1 : -1);
                combo.slideX = d > 0 ? std::min(moved, int(look.pos.x)) : std::max(moved, int(look.pos.x));
            }
            --combo.displayTime;
        }
        if (combo.hits <= 1 && combo.displayTime == 0 && combo.slideX != look.startX) {
            const int towards = look.startX > combo.slideX ? step : -step;
            const int moved = combo.slideX + towards;
            const bool reached = towards > 0 ? moved >= look.startX : moved <= look.startX;
            combo.slideX = reached ? int(look.startX) : moved;
            if (reached)
                combo.shownHits = 0;
        }
    }
}

} // namespace Engine
