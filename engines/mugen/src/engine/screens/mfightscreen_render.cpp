// The fight screen over a fight: bars cut by clip rectangles, faces, teammates, names, the
// timer and the win icons, each item in its layer.
#include "engine/screens/mfightscreen.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Engine {

namespace {

// Layer -1 accepts items of any layer.
bool layerMatches(int layer, const MMenuItem& item)
{
    return layer == -1 || layer == item.layer;
}

// The players of a side's entries: its first player, and its second when present.
int sidePlayers(const MFightScreenTeams& fight, int side, MPlayer* out[2])
{
    // Side 0 owns player slots 0 and 2, side 1 owns slots 1 and 3. The count depends on the second
    // slot alone, so the first entry may be null and callers that read the player must check it.
    out[0] = fight.players[side];
    out[1] = fight.players[side + 2];
    return out[1] ? 2 : 1;
}

// A second player on the side selects the simul set. Otherwise a team of more than one member
// selects the turns set, and a single one the normal set.
template <typename Set>
const Set& setFor(const MFightScreenTeams& fight, int side, const Set* normal, const Set* simul, const Set* turns)
{
    if (fight.players[side + 2])
        return *simul;
    return fight.teams[side].memberCount > 1 ? *turns : *normal;
}

// Which team's waiting teammates are shown: in survival only the survival team's, else both.
bool showsTeammates(const MFightScreenTeams& fight, int team)
{
    // survivalSide counts from 1, so 2 stands for team index 1, and 0 shows both teams.
    return fight.survivalSide == 0 || fight.survivalSide == team + 1;
}

// The place of the n-th item in a row: from (10, 20) with a step of (5, 0), n = 2 gives (20, 20).
MPointF plus(const MIntPair& at, const MIntPair& step, int n)
{
    return MPointF{float(at.x + n * step.x), float(at.y + n * step.y)};
}

// The sets are read by player number: side s's j-th player is player s + 1 + 2j.
int entryOf(int side, int j)
{
    // The second player of side 1 has j = 1 and gets index 3, which was read with the "p4." keys.
    return side + 2 * j;
}

} // namespace

// Scaling comes before rounding down, and lo and hi are sorted for the clip code. With pos.x 150,
// range -10 and -110 and a scale of 2, start is 280 and end 80, so lo is 80, hi 280, and the bar
// is reversed with a width of 200.
MBarSpan MLifeBar::span(float scale) const
{
    MBarSpan s;
    s.start = int(std::floor((pos.x + range[0]) * scale));
    s.end = int(std::floor((pos.x + range[1]) * scale));
    s.lo = std::min(s.start, s.end);
    s.hi = std::max(s.start, s.end);
    s.y = int(std::floor(pos.y * scale));
    return s;
}

MLifeParts MLifeParts::of(int width, int lifeBar, int redLife, int lifeMax)
{
    MLifeParts p;
    // A bar without a maximum has nothing to measure against.
    if (lifeMax <= 0)
        return p;
    // The product is formed in 64 bits so that a wide bar with large life values can't overflow.
    // Width 200, life 500, red life 700 and maximum 1000 give a = 100 and b = 140.
    p.a = int(std::int64_t(width) * lifeBar / lifeMax);
    p.b = int(std::int64_t(width) * redLife / lifeMax);
    // The red part begins one pixel past the front, at 101 in that example, and never after its
    // own end. Without life there is no front, so it begins at 0.
    p.r = lifeBar == 0 ? 0 : std::min(p.a + 1, p.b);
    p.mid = redLife > lifeBar;
    // One point of life is enough to show the front, even when a rounds down to 0.
    p.front = lifeBar >= 1;
    return p;
}

// Returns left in x and right in y. For a span from 80 to 280 and a = 100 the clip is 80 to 181,
// or 180 to 281 when reversed, where the front is anchored at hi.
MPoint MLifeParts::frontClip(const MBarSpan& span) const
{
    return span.reversed() ? MPoint{span.hi - a, span.hi + 1} : MPoint{span.lo, span.lo + a + 1};
}

// Mirrors in the same way: with r = 101 and b = 140 on that span the clip is 181 to 221, or 140 to
// 180 when reversed.
MPoint MLifeParts::midClip(const MBarSpan& span) const
{
    return span.reversed() ? MPoint{span.hi - b, span.hi + 1 - r} : MPoint{span.lo + r, span.lo + b + 1};
}

void MFightScreen::timerText(int roundTime, int framesPerCount, char (&text)[64])
{
    // The test on framesPerCount also keeps the division from dividing by zero. With 60 frames per
    // count a roundTime of 5999 shows 99.
    if (roundTime == -1 || framesPerCount <= 0)
        std::snprintf(text, sizeof text, "%c", 'o');
    else
        std::snprintf(text, sizeof text, "%i", roundTime / framesPerCount);
}

void MFightScreen::powerText(int power, char (&text)[64])
{
    // The division drops the rest, so 2999 shows level 2.
    std::snprintf(text, sizeof text, "%i", power / 1000);
}

// Collects the present state into one struct and hands it to the other overload, which draws from
// that struct and needs no game system to choose its sets.
void MFightScreen::render(int layer) const
{
    if (!g_system)
        return;
    MFightScreenTeams fight;
    for (int i = 0; i < 4; ++i)
        fight.players[i] = g_system->playerAt(i);
    fight.survivalSide = g_system->survivalSide;
    g_system->fightScreenTeams(fight);
    render(layer, fight);
}

// The shared way to the screen for the items here: it filters by layer and supplies the fight
// screen's fonts. Sprites and animations are parameters because faces use those of the characters.
void MFightScreen::draw(const MMenuItem& item, int layer, MPointF at, MSprites* itemSprites,
                        MAnimations* itemAnimations, MPointF scale) const
{
    if (!layerMatches(layer, item) || !g_system)
        return;
    item.update(g_system->sysExplods, itemSprites, itemAnimations, fonts, at, scale, true);
}

// The order of the calls is the order of overlap within a layer: face backgrounds of teammates and
// players come before the faces, and KO marks go over them.
void MFightScreen::render(int layer, const MFightScreenTeams& fight) const
{
    const MPalFXInfo* fightFX = g_system ? &g_system->fightGroupPalFX : nullptr;
    // The fight's palette effect applies only while the fight screen is drawn. Both globals are
    // set back at the end, so a return added in between would leave it active for later drawing.
    MGraphicsSystem::m_userPalFX = fightFX;
    MGraphicsSystem::m_drawPalFX = fightFX ? MGraphicsSystem::m_palFX.combined(*fightFX) : MGraphicsSystem::m_palFX;
    renderLifeBars(layer, fight);
    renderPowerBars(layer, fight);
    renderTeammates(layer, fight, false);
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        const MFacePx& set = setFor(fight, side, &faces, &simulFaces, &turnsFaces);
        // Backgrounds are drawn without looking at the player, so an empty first slot still gets
        // its frame.
        for (int j = 0; j < count; ++j)
            for (const MMenuItem& bg : set.entries[entryOf(side, j)].bg)
                draw(bg, layer, MPointF{float(set.posX[entryOf(side, j)]), float(set.posY[entryOf(side, j)])}, sprites,
                     animations);
    }
    renderTeammates(layer, fight, true);
    renderFaces(layer, fight);
    renderKOMarks(layer, fight);
    renderNames(layer, fight);
    renderTimer(layer, fight);
    renderWinIcons(layer, fight);
    MGraphicsSystem::m_userPalFX = nullptr;
    MGraphicsSystem::m_drawPalFX = MGraphicsSystem::m_palFX;
}

// Draws in two passes: backgrounds of both sides under the clip already in force, then the red
// part and the front of each bar under a clip of their own.
void MFightScreen::renderLifeBars(int layer, const MFightScreenTeams& fight) const
{
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        for (int j = 0; j < count; ++j) {
            const MLifeBar& bar = lifeBarOf(fight, side, j);
            for (const MMenuItem& bg : bar.bg)
                draw(bg, layer, MPointF{float(bar.pos.x), float(bar.pos.y)}, sprites, animations);
        }
    }
    const float scale = g_system ? g_system->motifScale : 1.0f;
    // Only the horizontal limits are replaced for the bar parts; the vertical ones come from this
    // saved rectangle.
    const MRect kept = MGraphicsSystem::m_clipRect;
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        for (int j = 0; j < count; ++j) {
            const MPlayer* p = players[j];
            if (!p)
                continue;
            const MLifeBar& bar = lifeBarOf(fight, side, j);
            const MBarSpan span = bar.span(scale);
            const MLifeParts parts = MLifeParts::of(span.width(), p->lifeBar, p->redLife, p->lifeMax);
            const MPointF at{float(bar.pos.x), float(bar.pos.y)};
            // The red part goes first, so the front is painted over it where the two clips meet.
            if (parts.mid && layerMatches(layer, bar.mid)) {
                const MPoint clip = parts.midClip(span);
                MGraphicsSystem::setClipRect(MRect{clip.x, kept.y1, clip.y, kept.y2});
                draw(bar.mid, layer, at, sprites, animations);
            }
            // This also skips the debug numbers below, which therefore appear once, in the front's
            // layer or when all layers are drawn.
            if (!layerMatches(layer, bar.front))
                continue;
            if (parts.front) {
                const MPoint clip = parts.frontClip(span);
                MGraphicsSystem::setClipRect(MRect{clip.x, kept.y1, clip.y, kept.y2});
                draw(bar.front, layer, at, sprites, animations);
            }
            if (g_system && g_system->debugDisplay && g_system->font4x6) {
                // The clip is opened to the full bar and screen height; under the front's clip the
                // numbers would be cut off.
                MGraphicsSystem::setClipRect(MRect{span.lo, 0, span.hi + 1, MGraphicsSystem::m_screenSize.height - 1});
                const float y = float(span.y + 5);
                const bool rev = span.reversed();
                MGraphicsSystem::drawTextFmt(MPointF{float(rev ? span.hi + 1 - parts.a : span.lo + parts.a - 1), y},
                                             g_system->font4x6, 0, rev ? 1 : -1, mColor(128, 128, 0), "%i",
                                             int(p->life));
                // The second number is the gap still shown in red: a life of 500 with a red life
                // of 700 prints 200.
                if (p->life < p->redLife)
                    MGraphicsSystem::drawTextFmt(
                        MPointF{float(rev ? span.hi + 1 - parts.r : span.lo + parts.r + 1), y}, g_system->font4x6, 0,
                        1, mColor(128, 0, 0), "%3i", p->redLife - int(p->life));
            }
        }
        // The saved clip returns after each side, so the last bar's limits don't reach later
        // items.
        MGraphicsSystem::setClipRect(kept);
    }
}

// Follows the same choice as setFor, but the normal and turns bars are indexed by side, since j is
// 0 there.
const MLifeBar& MFightScreen::lifeBarOf(const MFightScreenTeams& fight, int side, int j) const
{
    if (fight.players[side + 2])
        return simulLifeBars[entryOf(side, j)];
    return fight.teams[side].memberCount > 1 ? turnsLifeBars[side] : lifeBars[side];
}

void MFightScreen::renderPowerBars(int layer, const MFightScreenTeams& fight) const
{
    // The layer of background comes first in the nesting, so bg0 of both bars is drawn before bg1
    // of either.
    for (int k = 0; k < 3; ++k)
        for (const MLifeBar& bar : powerBars)
            draw(bar.bg[k], layer, MPointF{float(bar.pos.x), float(bar.pos.y)}, sprites, animations);
    const float scale = g_system ? g_system->motifScale : 1.0f;
    const MRect kept = MGraphicsSystem::m_clipRect;
    for (int i = 0; i < 2; ++i) {
        const MPlayer* p = fight.players[i];
        if (!p)
            continue;
        const MLifeBar& bar = powerBars[i];
        const MBarSpan span = bar.span(scale);
        // The maximum is read through a pointer that may be null, which counts as 0.
        const int maximum = p->powerMaxOwner ? *p->powerMaxOwner : 0;
        // A maximum of 0 leaves the bar empty.
        const int n = maximum > 0 ? int(std::int64_t(span.width()) * p->powerBar / maximum) : 0;
        // A half-full bar 200 wide has n = 100. On a span from 80 to 280 the clip runs from 80 to
        // 180, or from 181 to 281 when reversed.
        if (n > 0 && layerMatches(layer, bar.front)) {
            if (span.reversed())
                MGraphicsSystem::setClipRect(MRect{span.hi - n + 1, kept.y1, span.hi + 1, kept.y2});
            else
                MGraphicsSystem::setClipRect(MRect{span.start, kept.y1, span.start + n, kept.y2});
            draw(bar.front, layer, MPointF{float(bar.pos.x), float(bar.pos.y)}, sprites, animations);
        }
    }
    // The counters come after the clip is restored, or they would be cut to the filled part of the
    // last bar.
    MGraphicsSystem::setClipRect(kept);
    for (int i = 0; i < 2; ++i) {
        const MPlayer* p = fight.players[i];
        if (!p)
            continue;
        // The item is copied because its text changes with the player's power while the loaded
        // item stays constant.
        MMenuItem counter = powerCounters[i];
        powerText(p->power, counter.text);
        draw(counter, layer, MPointF{float(powerBars[i].pos.x), float(powerBars[i].pos.y)}, sprites, animations);
    }
}

// Called twice per render, first for the backgrounds and then for the faces, so that no background
// covers a neighbouring teammate's face.
void MFightScreen::renderTeammates(int layer, const MFightScreenTeams& fight, bool facesPass) const
{
    for (int team = 0; team < 2; ++team) {
        const MFightScreenTeams::Team& t = fight.teams[team];
        if (!showsTeammates(fight, team) || t.memberCount <= 1)
            continue;
        const MTMFaceInfo& mates = teammates[team];
        const int last = std::min(t.memberCount, int(MFightScreenTeams::MemberLimit));
        // k is the member and n its place in the row. With the second of four members fighting,
        // current is 1, and members 2 and 3 take places 0 and 1.
        for (int k = t.current + 1, n = 0; k < last; ++k, ++n) {
            const MPointF at = plus(mates.pos, mates.spacing, n);
            if (!facesPass) {
                for (const MMenuItem& bg : mates.bg)
                    draw(bg, layer, at, sprites, animations);
                continue;
            }
            // The picture comes from the member's own sprites, while animations still come from
            // the fight screen.
            draw(mates.face, layer, at, t.memberSprites[k], animations, MPointF{1, 1});
        }
    }
}

void MFightScreen::renderFaces(int layer, const MFightScreenTeams& fight) const
{
    const float motifScale = g_system ? g_system->motifScale : 1.0f;
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        const MFacePx& set = setFor(fight, side, &faces, &simulFaces, &turnsFaces);
        for (int j = 0; j < count; ++j) {
            MPlayer* p = players[j];
            if (!p)
                continue;
            // Face sprites belong to the character, so they are scaled by its own scale relative
            // to the motif's: 2 over 4 draws at half size.
            const float f = float(p->localScale() / motifScale);
            // A player without character data still gets its face item drawn, with null for the
            // animations.
            MAnimations* own = p->charData ? p->charData->animations.get() : nullptr;
            const int e = entryOf(side, j);
            draw(set.entries[e].face, layer, MPointF{float(set.posX[e]), float(set.posY[e])}, p->sprites, own,
                 MPointF{f, f});
        }
    }
}

void MFightScreen::renderKOMarks(int layer, const MFightScreenTeams& fight) const
{
    for (int team = 0; team < 2; ++team) {
        const MFightScreenTeams::Team& t = fight.teams[team];
        if (t.memberCount <= 1)
            continue;
        // Members before the current one are out. With current at 2, marks appear at places 0 and
        // 1, counted from the same position and spacing as the waiting faces.
        for (int k = 0; k < t.current; ++k)
            draw(teammates[team].ko, layer, plus(teammates[team].pos, teammates[team].spacing, k), sprites,
                 animations);
    }
}

// Name backgrounds of both sides are drawn before the first name, so a wide background can't hide
// the other side's text.
void MFightScreen::renderNames(int layer, const MFightScreenTeams& fight) const
{
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        const MNamePx& set = setFor(fight, side, &playerNames, &simulPlayerNames, &turnsPlayerNames);
        for (int j = 0; j < count; ++j) {
            const int e = entryOf(side, j);
            draw(set.bg[e], layer, MPointF{float(set.posX[e]), float(set.posY[e])}, sprites, animations);
        }
    }
    for (int side = 0; side < 2; ++side) {
        MPlayer* players[2];
        const int count = sidePlayers(fight, side, players);
        const MNamePx& set = setFor(fight, side, &playerNames, &simulPlayerNames, &turnsPlayerNames);
        for (int j = 0; j < count; ++j) {
            const MPlayer* p = players[j];
            const int e = entryOf(side, j);
            if (!p || !layerMatches(layer, set.name[e]))
                continue;
            // The layer is tested above to avoid copying an item that won't be drawn; the copy
            // then takes the player's name.
            MMenuItem name = set.name[e];
            // At most 63 characters are taken, and missing character data gives an empty name.
            std::snprintf(name.text, sizeof name.text, "%.63s", p->charData ? p->charData->displayName : "");
            draw(name, layer, MPointF{float(set.posX[e]), float(set.posY[e])}, sprites, animations);
        }
    }
}

void MFightScreen::renderTimer(int layer, const MFightScreenTeams& fight) const
{
    const MPointF at{float(timePos.x), float(timePos.y)};
    draw(timeBg, layer, at, sprites, animations);
    // A copy again, since the text is made anew from the round time on each call.
    MMenuItem counter = timeCounter;
    timerText(fight.roundTime, framesPerCount, counter.text);
    draw(counter, layer, at, sprites, animations);
}

void MFightScreen::renderWinIcons(int layer, const MFightScreenTeams& fight) const
{
    for (int side = 0; side < 2; ++side) {
        const MFightScreenTeams::Team& t = fight.teams[side];
        const MIntPair at{winIcon.posX[side], winIcon.posY[side]};
        const MIntPair step{winIcon.iconOffsetX[side], winIcon.iconOffsetY[side]};
        const int upTo = winIcon.useIconUpTo;
        // Too many wins for single icons switch to a number: with a limit of 4, five wins draw one
        // background and "5" at place 0. A limit of 0 uses the number from the first win on.
        if (t.wins > upTo) {
            draw(winIcon.bg0[side], layer, plus(at, step, 0), sprites, animations);
            MMenuItem counter = winIcon.counters[side];
            std::snprintf(counter.text, sizeof counter.text, "%i", t.wins);
            draw(counter, layer, plus(at, step, 0), sprites, animations);
            continue;
        }
        if (layerMatches(layer, winIcon.bg0[side]))
            for (int n = 0; n < std::min(upTo, t.winsNeeded); ++n)
                draw(winIcon.bg0[side], layer, plus(at, step, n), sprites, animations);
        const int won = std::min(t.wins, int(MFightScreenTeams::RoundLimit));
        // x walks the wins and m the places. A win that is skipped below does not advance m, so
        // kinds 0, -1 and 2 fill places 0 and 1 without a gap.
        for (int x = 0, m = 0; x < won; ++x) {
            const int kind = t.winIcons[x];
            // The range test has to come before the layer test, which already uses the kind as an
            // index.
            if (kind < 0 || kind >= MWinIcon::KindCount || !layerMatches(layer, winIcon.icons[side][kind]))
                continue;
            draw(winIcon.icons[side][kind], layer, plus(at, step, m++), sprites, animations);
        }
    }
}

} // namespace Engine
