// Contact resolution of a fight frame: push, reversals, the hit table and regular hits.
#include "engine/flow/mgamesystem.h"

#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectiles.h"

namespace Engine {

namespace {

// Boxes on its current frame, or projectiles in flight.
bool takesPart(const MPlayer& p)
{
    const MAnimElement* e = p.animState ? p.animState->element : nullptr;
    return (e && (e->clsn1 || e->clsn2)) || (p.projectiles && p.projectiles->count(0) > 0);
}

// Team 0 counts as neither side, so two of its players, or one of them and a fighter, never meet
// in these loops.
bool opponents(const MPlayer& a, const MPlayer& b)
{
    return a.team != 0 && b.team != 0 && a.team != b.team;
}

} // namespace

// Judges one direction of an exchange; resolveContacts calls it twice with the roles swapped.
// Priority 5 against 4 lands only the 5. On a tie two PriorityHit attacks both land, while
// PriorityHit against PriorityDodge lands neither, since the dodge side fails the first test and
// its opponent the second.
bool MGameSystem::hitLands(const MPlayer& attacker, const MPlayer& victim, bool attackReaches, bool counterReaches)
{
    if (!attackReaches)
        return false;
    if (!counterReaches)
        return true;
    const MHitDef& a = attacker.hitDef;
    const MHitDef& v = victim.hitDef;
    if (a.priority != v.priority)
        return a.priority > v.priority;
    return a.priorityType == MHitDef::PriorityHit && v.priorityType != MHitDef::PriorityDodge;
}

void MGameSystem::buildCollisionList()
{
    collisionCount = 0;
    for (int slot = playerList->first; slot <= playerList->last && collisionCount < SlotLimit; ++slot) {
        MPlayer* p = playerList->at(slot);
        if (p && p->active && takesPart(*p))
            collisionList[collisionCount++] = p;
    }
    // The terminator can go at index SlotLimit when the list is full, so the array needs SlotLimit
    // + 1 entries.
    collisionList[collisionCount] = nullptr;
}

void MGameSystem::pushPlayers()
{
    for (int i = 0; i < collisionCount; ++i) {
        for (int j = i + 1; j < collisionCount; ++j) {
            if (opponents(*collisionList[i], *collisionList[j]))
                collisionList[i]->collisionChecking(*collisionList[j]);
        }
    }
}

void MGameSystem::resolveContacts()
{
    buildCollisionList();
    MPlayer** list = collisionList;
    const int n = collisionCount;
    for (int i = 0; i < n; ++i) {
        // Counted down before the contact tests, so a value of 1 already reads 0 in them.
        if (list[i]->unhittableTime > 0)
            list[i]->unhittableTime = list[i]->unhittableTime - 1;
    }
    pushPlayers();
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            MPlayer& a = *list[i];
            MPlayer& b = *list[j];
            if (!opponents(a, b))
                continue;
            if (b.attackHitAttack(a))
                a.reversalHit(b);
            if (a.attackHitAttack(b))
                b.reversalHit(a);
        }
    }
    // This pass only records who hits whom. Hits are applied in a later loop, so a trade is judged
    // before either side has been changed by being hit.
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            MPlayer& a = *list[i];
            MPlayer& b = *list[j];
            const bool aHitsB = b.hitByAttack(a);
            const bool bHitsA = a.hitByAttack(b);
            b.hitThisFrame[a.slot] = hitLands(a, b, aHitsB, bHitsA);
            a.hitThisFrame[b.slot] = hitLands(b, a, bHitsA, aHitsB);
        }
    }
    // The order of attackers flips with the tick so that no slot strikes first in every frame:
    // with three entries, even ticks run 2, 1, 0 and odd ticks 0, 1, 2.
    const bool reverse = gameTick % 2 == 0;
    for (int k = 0; k < n; ++k) {
        MPlayer& attacker = *list[reverse ? n - 1 - k : k];
        for (int v = 0; v < n; ++v) {
            MPlayer& victim = *list[v];
            if (&victim != &attacker && victim.hitThisFrame[attacker.slot]) {
                // Cleared before the hit is applied, so one recorded contact gives one regularHit.
                victim.hitThisFrame[attacker.slot] = false;
                attacker.regularHit(victim);
            }
        }
    }
    resolveProjectileHits();
    pushPlayers();
}

} // namespace Engine
