/*
 * Answers what a player needs to know about the others: distances, enemies near it, counts of
 * helpers, partners, enemies and targets, the values of the hit it took, and a text of what it
 * cannot be hit by. The searches over players take the list from g_system and walk its slots from
 * first to last inclusive, skipping empty slots and inactive players. The target map is walked by
 * capacity because it can have gaps. The three methods that remove targets report the row to
 * itemRemoved before they free the slot with removeAt.
 */
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/player/mtarget.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Engine {

namespace {

constexpr int KnockedDownState = 5150;
constexpr int MoveTypeAttack = 1;
constexpr int StateTypeStand = 1;

MPlayerList* players()
{
    return g_system ? g_system->playerList : nullptr;
}

// A get-hit value: the field, its type and whether it is a length.
struct HitVarValue
{
    // Tells which of i and f carries the value; the helpers below set the other one to zero.
    MInstructionScope::Result type;
    bool spatial;
    int i;
    float f;
};

HitVarValue intValue(int value, bool spatial = false)
{
    return {MInstructionScope::Int, spatial, value, 0};
}

HitVarValue floatValue(float value, bool spatial)
{
    return {MInstructionScope::Float, spatial, 0, value};
}

// The first tick in the state, with stateTime 0, does not count as down yet.
bool isKnockedDown(const MPlayer& player)
{
    return player.stateNo == KnockedDownState && player.stateTime > 0;
}

// Whether a player counts as an enemy of the side: active, down for less than a tick, of
// another nonzero team, and no helper unless of type 1.
bool isEnemyOf(const MPlayer& candidate, const MPlayer& self, int side)
{
    return &candidate != &self && candidate.active && !isKnockedDown(candidate) && candidate.team != 0
           && candidate.team != side && (!candidate.isHelper || candidate.helperType == 1);
}

// Move type 2 alone is not enough: a player that is down is released even while it keeps that
// type.
bool isHeldByHit(const MPlayer& player)
{
    return player.moveType == 2 && !isKnockedDown(player);
}

} // namespace

// Screen units per unit of the character's own coordinates: a game 640 wide and a character made
// for 320 give 2. Without character data the scale is 1, and without a game system the width is
// taken as 320.
double MPlayer::localScale() const
{
    const double width = g_system ? g_system->gameCoord.width : 320.0;
    return charData ? width / charData->coordinateWidth : 1.0;
}

// Lengths come from the state code being run, so under redirected states the scale is that of the
// states' owner. It falls back to this player when the states are its own, there is no list or the
// owner's slot is empty.
float MPlayer::localToScreen(float length) const
{
    const MPlayer* owner = stateOwner.isOwn() || !players() ? nullptr : players()->at(stateOwner.ownerSlot);
    return float(length * (owner ? owner : this)->localScale());
}

float MPlayer::screenToLocal(float length) const
{
    const MPlayer* owner = stateOwner.isOwn() || !players() ? nullptr : players()->at(stateOwner.ownerSlot);
    return float(length / (owner ? owner : this)->localScale());
}

// Gap from this player's front edge to the edge of the other, positive ahead and negative behind.
// Facing 1 at x 0 with front 16, against a player at 100 facing -1 with front 16, the edges are 16
// and 84 and the result is 68. The other player must not be null.
double MPlayer::distance(const MPlayer* other) const
{
    const auto frontWidth = [](const MPlayer& p) {
        return double(p.stateType == 3 ? p.constants.airFront : p.constants.groundFront) * p.localScale();
    };
    // For a player behind, its front width is applied with the opposite sign. One at -100 facing 1
    // with front 16 has its edge at -116, so the result from x 0 with front 16 is -132.
    const bool inFront = facing * (other->pos.x - pos.x) >= 0;
    const double otherEdge = other->pos.x + frontWidth(*other) * other->facing * (inFront ? 1 : -1);
    const double ownEdge = pos.x + frontWidth(*this) * facing;
    return facing * (otherEdge - ownEdge);
}

// Looks only at two fixed slots: 2 and 4 for team 1, 1 and 3 for team 2. An n of 0 asks for the
// nearer and 1 for the farther by plain x distance; any other n or team gives null.
MPlayer* MPlayer::nearestEnemy(int n) const
{
    MPlayerList* list = players();
    if (n > 1 || n < 0 || !list || (team != 1 && team != 2))
        return nullptr;
    const int first = team == 1 ? 2 : 1;
    MPlayer* candidates[2] = {list->at(first), list->at(first + 2)};
    for (MPlayer*& candidate : candidates) {
        if (candidate && !candidate->active)
            candidate = nullptr;
    }
    // A single active enemy is returned for n of 1 too, and with none the result is null.
    if (!candidates[0] || !candidates[1])
        return candidates[0] ? candidates[0] : candidates[1];
    const double a = std::fabs(candidates[0]->pos.x - pos.x);
    const double b = std::fabs(candidates[1]->pos.x - pos.x);
    // At equal distances slot order decides, so that n of 0 and 1 still give two different
    // players.
    if (a == b)
        return candidates[n];
    MPlayer* nearer = a < b ? candidates[0] : candidates[1];
    MPlayer* farther = a < b ? candidates[1] : candidates[0];
    return n == 0 ? nearer : farther;
}

// Unless this player is standing, its targets are considered first and the nearest that qualifies
// as an enemy wins. The player list is used only when that yields nobody.
MPlayer* MPlayer::closestEnemy() const
{
    MPlayerList* list = players();
    if (!list)
        return nullptr;
    // A player with a root judges sides by the root's team rather than its own.
    const int side = root ? int(root->team) : int(team);
    MPlayer* nearest = nullptr;
    double nearestDistance = 0;
    const auto consider = [&](MPlayer* candidate) {
        if (!candidate || !isEnemyOf(*candidate, *this, side))
            return;
        // distance() is negative behind, so its size is compared and both directions count alike.
        const double d = std::fabs(distance(candidate));
        if (!nearest || d < nearestDistance) {
            nearest = candidate;
            nearestDistance = d;
        }
    };
    if (targets && targets->count() > 0 && stateType != StateTypeStand) {
        for (unsigned i = 0; i < targets->capacity(); ++i) {
            if (const MTarget* target = targets->itemAt(int(i)))
                consider(target->player);
        }
    }
    // The loop ends as soon as one candidate is accepted, so here the lowest slot holding an enemy
    // is taken.
    for (int s = list->first; !nearest && s <= list->last; ++s)
        consider(list->at(s));
    return nearest;
}

// Asks each active player of another nonzero team, helpers included, whether its attack reaches
// this one. Without a list the loop condition fails at once and the answer is false.
bool MPlayer::onGuardDist() const
{
    MPlayerList* list = players();
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        const MPlayer* p = list->at(s);
        if (p && p != this && p->active && p->team != 0 && p->team != team && p->attackOnGuardDist(*this))
            return true;
    }
    return false;
}

// The target must be level with or ahead of the attacker and nearer than the guard distance, which
// is in the attacker's own units: 160 at a scale of 2 reaches up to but not including 320.
// Projectiles are asked even when the player is not in an attack move.
bool MPlayer::attackOnGuardDist(const MPlayer& target) const
{
    const double ahead = facing * (target.pos.x - pos.x);
    return (moveType == MoveTypeAttack && ahead >= 0 && ahead < hitDef.guardDist * localScale()) ||
           projectileOnGuardDist(target);
}

// Called on a helper, this counts the helpers that share its root, itself among them; called on a
// root, those it owns. A wanted id of 0 matches every helper.
int MPlayer::numHelpers(int wanted) const
{
    MPlayerList* list = players();
    int count = 0;
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        const MPlayer* p = list->at(s);
        if (p && p->active && p->isHelper && (p->root == this || (root && p->root == root))
            && (wanted == 0 || p->helperId == wanted))
            ++count;
    }
    return count;
}

// The player itself is left out through the charData comparison, not by its address. Team members
// that share character data with it or with its root are therefore not counted either.
int MPlayer::numPartners() const
{
    MPlayerList* list = players();
    int count = 0;
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        const MPlayer* p = list->at(s);
        if (p && p->active && !p->isHelper && p->team == team && p->charData != charData
            && (!root || p->charData != root->charData))
            ++count;
    }
    return count;
}

// Team 0 has no enemies; the test in the loop condition makes the count 0 for it.
int MPlayer::numEnemies() const
{
    MPlayerList* list = players();
    int count = 0;
    for (int s = list ? list->first : 1; team != 0 && list && s <= list->last; ++s) {
        const MPlayer* p = list->at(s);
        if (p && p->active && !p->isHelper && p->team != 0 && p->team != team)
            ++count;
    }
    return count;
}

// A hitId of -1 counts every target, any other value those whose own hitChainId equals it. The
// target map must exist, as it is not tested here.
int MPlayer::numTargets(int hitId) const
{
    int count = 0;
    for (int index = 0; index < int(targets->capacity()); ++index) {
        const MTarget* target = targets->itemAt(index);
        if (target && (hitId == -1 || target->player->hitChainId == hitId))
            ++count;
    }
    return count;
}

// Drops targets in slot order until one is still held. That one and those after it stay, the
// team's combo is kept alive and the hit counter is left as it is.
void MPlayer::updateTargets()
{
    // An active ReversalDef holds every target, as a target still reeling holds itself.
    const bool reversing = hitDef.active && hitDef.reversalAttr != 0;
    for (int index = 0; index < int(targets->capacity()); ++index) {
        const MTarget* target = targets->itemAt(index);
        if (!target)
            continue;
        if (reversing || isHeldByHit(*target->player)) {
            if (g_system)
                g_system->holdCombo(team);
            return;
        }
        // The row is 0 because each entry in front of this one has already been removed.
        targets->itemRemoved(0, 1);
        targets->removeAt(index);
    }
    // Reached only when no target remains, so the count of hits starts over.
    hitCounters[0] = 0;
}

// Removes each target except the one given in keep. The row counts only kept entries: with keep in
// slot 0 and another target in slot 3, the removal is reported as row 1 but frees slot 3.
void MPlayer::clearTarget(const MPlayer* keep)
{
    int row = 0;
    for (int index = 0; index < int(targets->capacity()); ++index) {
        MTarget* target = targets->itemAt(index);
        if (!target)
            continue;
        MPlayer* player = target->player;
        if (player == keep) {
            ++row;
            continue;
        }
        // The redirection must be undone first, since changeState looks the number up in the state
        // owner's states while one is set. Helpers are removed without a change of state.
        if (target->held && !player->isHelper) {
            player->resetRedirection();
            player->changeState(5050);
        }
        targets->itemRemoved(row, 1);
        targets->removeAt(index);
    }
}

void MPlayer::dropTarget(const MPlayer& target)
{
    int row = 0;
    for (int index = 0; index < int(targets->capacity()); ++index) {
        const MTarget* entry = targets->itemAt(index);
        if (!entry)
            continue;
        // Only the first entry for the player is removed, with the number of entries passed so far
        // as its row.
        if (entry->player == &target) {
            targets->itemRemoved(row, 1);
            targets->removeAt(index);
            return;
        }
        ++row;
    }
}

// Searches a map, usually of another player, for the entry that points at this player; a null map
// gives null.
MTarget* MPlayer::findOnTargets(MDebugGroupedMap<MTarget>* map) const
{
    for (int index = 0; map && index < int(map->capacity()); ++index) {
        MTarget* target = map->itemAt(index);
        if (target && target->player == this)
            return target;
    }
    return nullptr;
}

// Returns false for an id out of range and leaves the outputs untouched. Otherwise it gives the
// value, its type and whether the caller has to treat it as a length.
bool MPlayer::getHitVar(MHitVar id, MInstructionValue& value, MInstructionScope::Result& type, bool& spatial) const
{
    if (id < 0 || id >= HitVarCount)
        return false;
    // The id indexes this table directly, so its rows must stay in the order of MHitVar; a new id
    // needs its row at the same place.
    const HitVarValue values[HitVarCount] = {
        intValue(hitVelAdd[0], true),
        intValue(hitVelAdd[1], true),
        intValue(hitType),
        intValue(hitAnimType),
        intValue(hitAirType),
        intValue(hitGroundType),
        intValue(hitDamage),
        intValue(hitCount),
        intValue(fallCount),
        intValue(hitShakeTime),
        intValue(hitTime),
        intValue(slideTime),
        intValue(ctrlTime),
        intValue(recoverTime),
        floatValue(hitOffset[0], true),
        floatValue(hitOffset[1], true),
        floatValue(0, true),
        floatValue(hitVel[0], true),
        floatValue(hitVel[1], true),
        floatValue(hitYAccel, true),
        intValue(hitChainId),
        intValue(hitGuarded),
        intValue(boundBy ? 1 : 0),
        intValue(fall ? 1 : 0),
        intValue(hitFallDamage),
        floatValue(fallVel[0], true),
        floatValue(fallVel[1], true),
        intValue(fallRecover),
        intValue(fallTime),
        intValue(fallRecoverTime),
        intValue(fallKill),
        intValue(fallEnvShake.time),
        intValue(fallEnvShake.dir),
        intValue(int(fallEnvShake.ampl), true),
        floatValue(fallEnvShake.freq, false),
        floatValue(fallEnvShake.phase, false),
    };
    const HitVarValue& v = values[id];
    type = v.type;
    spatial = v.spatial;
    // Only the member that matches the type is written, so the caller must read by type.
    if (v.type == MInstructionScope::Int)
        value.i = v.i;
    else
        value.f = v.f;
    return true;
}

// Shows the attributes the player currently cannot be hit by. The text is empty when there are
// none, and the buffer needs room for at least one character; the full pattern takes 16 with its
// terminator.
void MPlayer::hitByText(char* text, unsigned size) const
{
    constexpr std::uint32_t All = 0xFFF;
    constexpr std::uint32_t StateBits = 0x7;
    // An attribute has to be allowed by both hitBy slots to get through.
    const std::uint32_t mask = hitBy[0].attr & hitBy[1].attr;
    text[0] = 0;
    if (mask == All && unhittableTime < 1)
        return;
    // A hit needs both a state bit and an attack bit, so losing either whole group protects the
    // player as fully as unhittableTime does.
    if (!(mask & StateBits) || !(mask & ~StateBits & All) || unhittableTime >= 1) {
        std::snprintf(text, size, "MUTEKI");
        return;
    }
    static const char letters[] = "SCANSHNSHNSH";
    char shown[12];
    // Blocked bits show their letter and allowed ones a blank: a mask of 0xFFE clears bit 0 and
    // shows only the first S.
    for (int bit = 0; bit < 12; ++bit)
        shown[bit] = mask >> bit & 1 ? ' ' : letters[bit];
    std::snprintf(text, size, "%c%c%c|%c%c%c|%c%c%c|%c%c%c", shown[0], shown[1], shown[2], shown[3], shown[4],
                  shown[5], shown[6], shown[7], shown[8], shown[9], shown[10], shown[11]);
}

} // namespace Engine
