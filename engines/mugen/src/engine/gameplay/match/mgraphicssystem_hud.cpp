// The graphics system's debug overlay: the game's log lines and player 1's name, animation,
// state and clipboard, over the fight.
#include "engine/platform/mgraphicssystem.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/mfont.h"
#include "engine/screens/mmotif.h"

#include <cstdio>
#include <cstring>

namespace Engine {

namespace {

// The game's choice of the player the overlay follows.
constexpr int DebugSlot = 1;
const MColor NameColor = mColor(200, 200, 220);
const MColor OwnColor = mColor(255, 255, 255);
// Marks an animation taken from the state owner, or a state that is not the player's own.
const MColor BorrowedColor = mColor(255, 255, 128);

// The debug switch, and during the attract demo also its screenpack's.
bool overlayShown(const MGameSystem& game)
{
    // The motif is read only while the demo runs, as the earlier test settles the other case.
    return game.debugDisplay && (!game.demoRunning() || game.motif->demoMode.debugInfo);
}

// Uses g_system unchecked; drawHUDText has tested it before the first line is drawn.
void overlayLine(float y, MColor color, const char* text)
{
    MGraphicsSystem::drawText(MPointF{10, y}, g_system->font4x6, 0, MFont::Left, color, text, MPointF{1, 1});
}

// "name number", the slot behind it when they differ, and the owner of borrowed states.
void nameLine(const MPlayer& p, int slot, const MPlayer* owner, char (&text)[256])
{
    // Ids are compared with the 0-based slot: in slot 1, id 0 prints "name 0" and id 56 prints
    // "name 56 (0)".
    int length = p.id == slot - 1 ? std::snprintf(text, sizeof text, "%s %i", p.name, int(p.id))
                                  : std::snprintf(text, sizeof text, "%s %i (%i)", p.name, int(p.id), slot - 1);
    // snprintf returns the length it wanted, not what it wrote, so the owner is appended only if
    // the first part fitted.
    if (owner && length >= 0 && length < int(sizeof text))
        std::snprintf(text + length, sizeof text - std::size_t(length), " (in %s %i's state rc)", owner->name,
                      int(owner->id));
}

// Anim, action and element are followed one by one, and a missing link shows as -1 (times as 0).
// The element index is shown from 1: index 0 of 5 elements prints 1/5.
void actionLine(const MPlayer& p, char (&text)[256])
{
    const MAnimationState* anim = p.animState.get();
    const MAnimation* action = anim ? anim->currentAction() : nullptr;
    const MAnimElement* element = action ? anim->element : nullptr;
    std::snprintf(text, sizeof text, "ActionID: %i; Spr: %i,%i; Elemno: %i/%i; Time: %i/%i%s",
                  action ? int(anim->actionNo) : -1, element ? int(element->group) : -1,
                  element ? int(element->image) : -1, action ? anim->elementIndex + 1 : -1,
                  action ? action->elementCount : -1, action ? int(anim->time) : 0, action ? action->duration : 0,
                  p.invalidAnim ? " (invalid)" : "");
}

void stateLine(const MPlayer& p, char (&text)[256])
{
    // A missing definition is flagged only from state 200 up; state 195 without one prints
    // unmarked.
    const bool invalid = !p.stateDefExists && p.stateNo >= 200;
    std::snprintf(text, sizeof text, "State no: %i; Ctrl: %i; Type: %i; Movetype %i; Time: %i%s", int(p.stateNo),
                  p.ctrl ? 1 : 0, int(p.stateType), int(p.moveType), p.stateTime - 1, invalid ? " (invalid)" : "");
}

} // namespace

void MGraphicsSystem::drawHUDText()
{
    // The palette effects are reset before the first return, so this happens even when the overlay
    // is hidden.
    m_userPalFX = nullptr;
    m_drawPalFX = m_palFX;
    setScreenPaletteFX(MPalFXInfo());
    if (!g_system || !overlayShown(*g_system))
        return;
    const MGameSystem& game = *g_system;
    const float h = float(m_screenSize.height);
    // The log needs no match and is drawn before the round checks.
    if (game.logRing)
        game.logRing->draw(40, game.logRingLines, game.font4x6);
    if (!game.roundInfo || !game.roundInfo->assetsCreated || !game.playerList)
        return;
    const MPlayer* p = game.playerList->at(DebugSlot);
    if (!p)
        return;
    char text[256];
    // A disabled player gets one line in place of the name, with the 0-based number used elsewhere
    // in the overlay.
    if (!p->active) {
        std::snprintf(text, sizeof text, "Player %i Disabled", DebugSlot - 1);
        overlayLine(h - 31, NameColor, text);
        return;
    }
    // The owner's slot may turn out empty; nameLine then leaves the owner out.
    const MPlayer* owner = p->stateOwner.isOwn() ? nullptr : game.playerList->at(p->stateOwner.ownerSlot);
    nameLine(*p, DebugSlot, owner, text);
    // Lines are 7 apart, counted from the bottom: at height 240 they start at 209, 216 and 223,
    // and the clipboard at 230.
    overlayLine(h - 31, NameColor, text);
    actionLine(*p, text);
    overlayLine(h - 24, p->animFromOwner ? BorrowedColor : OwnColor, text);
    stateLine(*p, text);
    overlayLine(h - 17, p->stateOwner.isOwn() ? OwnColor : BorrowedColor, text);
    if (p->clipboard)
        p->clipboard->draw(int(h) - 10, -1, game.font4x6);
}

} // namespace Engine
