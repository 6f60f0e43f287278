// Projectiles against players and against each other, in the fight frame's hit pass.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/support/saturated.h"

#include <cmath>

namespace Engine {

namespace {

// An attribute word holds the state in its low three bits and the kind of attack in the rest.
constexpr std::uint32_t StateBits = 0x7;
constexpr std::uint32_t KindBits = ~0x7u;
constexpr int HitPlusP = 0x80;

int teamBit(int team)
{
    // Any other team gets 0, which no mask matches, so hit definitions do not affect it.
    return team == 1 ? 1 : team == 2 ? 2 : 0;
}

// Whether the hit definition of a party of ownerTeam affects the team: its mask is seen from
// the owner's side.
bool affects(const MHitDef& hitDef, int ownerTeam, int team)
{
    // Bit 1 means the owner's own side and bit 2 the opposing one. The two bits are swapped for
    // team 2, so a mask of 1 becomes 2 and still names the owner's team.
    int mask = hitDef.affectTeam & 3;
    if (ownerTeam == 2)
        mask = (mask & 1) << 1 | (mask & 2) >> 1;
    return (mask & teamBit(team)) != 0;
}

bool attributeMeets(std::uint32_t attr, std::uint32_t mask)
{
    // Both parts must overlap. Attribute 0x9 against mask 0xA shares only 0x8, a kind without a
    // state, and fails; against mask 0x9 it passes.
    const std::uint32_t both = attr & mask;
    return (both & StateBits) && (both & KindBits);
}

const MAnimElement* frameOf(const MAnimationState* state)
{
    return state ? state->element : nullptr;
}

MVector3 offsetBetween(double fromX, double fromY, double fromZ, double toX, double toY, double toZ)
{
    // Differences lose their fraction toward zero, so -0.9 becomes 0.
    return MVector3{int(toX - fromX), int(toY - fromY), int(toZ - fromZ)};
}

// The player's boxes at its collision position against the projectile's.
bool touches(const MProjectile& p, const MCLSNs* projectileBoxes, const MPlayer& player, const MCLSNs* playerBoxes)
{
    const MVector3 offset = offsetBetween(p.pos[0], p.pos[1], p.pos[2], player.pos.x + player.offset.x,
                                          player.pos.y + player.offset.y, player.pos.z);
    return MCLSNs::isColliding(p.facing != 1, projectileBoxes, player.facing != 1, playerBoxes, offset);
}

const MCLSNs* attackBoxes(const MAnimationState* state)
{
    const MAnimElement* e = frameOf(state);
    return e ? e->clsn1 : nullptr;
}

const MCLSNs* hurtBoxes(const MAnimationState* state)
{
    const MAnimElement* e = frameOf(state);
    return e ? e->clsn2 : nullptr;
}

// The spark point of a projectile's hit definition.
MVector3D sparkPoint(const MPlayer& owner, const MProjectile& p)
{
    // The spark's x offset points ahead of the projectile: at x 100, facing -1 and a converted
    // offset of 10, the spark is at 90.
    return MVector3D{p.pos[0] + p.facing * owner.localToScreen(float(p.hitDef.sparkXY[0])),
                     p.pos[1] + owner.localToScreen(float(p.hitDef.sparkXY[1])), p.pos[2]};
}

// Plays the sound at the spark's screen x. A common sound comes from the fight screen at volume
// 100; another comes from the owner's character at that character's volume.
void playGuardSound(const MPlayer& owner, const MProjectile& p)
{
    if (!g_system)
        return;
    const MVector3D spark = sparkPoint(owner, p);
    MPointF at{float(spark.x), float(spark.y)};
    g_system->currentStageView().stageToScreen(at);
    const MHitSound& sound = p.hitDef.guardSound;
    const MFightScreen* fight = g_system->fightScreen;
    MSounds* sounds = sound.common ? (fight ? fight->commonSounds : nullptr)
                                   : owner.charData ? owner.charData->sounds.get() : nullptr;
    const double volume = sound.common || !owner.charData ? 100.0 : owner.charData->volumeScale;
    MSoundSystem::play(sounds, sound.group, sound.number, float(volume), at.x, false);
}

bool canHit(const MPlayer& target, const MProjectile& p)
{
    // The projectile's attack boxes are tested against the target's hurt boxes. A projectile still
    // in its miss time or with no hits left cannot hit.
    return affects(p.hitDef, p.team, target.team) &&
           target.hitByAllows(std::uint32_t(p.hitDef.attr)) &&
           p.missTimeLeft <= 0 && touches(p, attackBoxes(&p.animation), target, hurtBoxes(target.animState.get())) &&
           target.checkHitFlags(p.hitDef.hitFlag) && p.numHits > 0;
}

const MHitOverride* overrideFor(const MPlayer& target, const MProjectile& p)
{
    // The first active override that matches wins, so slot order matters.
    for (const MHitOverride& o : target.hitOverride)
        if (o.active && attributeMeets(std::uint32_t(p.hitDef.attr), o.attr))
            return &o;
    return nullptr;
}

// The result of decide(), which unguardedHit() then acts on. When an override is set, both flags
// are false.
struct HitOutcome
{
    bool guarded = false;
    bool knockOut = false;
    const MHitOverride* override = nullptr;
};

HitOutcome decide(MPlayer& owner, MPlayer& target, const MProjectile& p)
{
    HitOutcome out;
    out.guarded = target.checkHitFlags(p.hitDef.guardFlag) && target.guarding &&
                  !owner.assertSpecial[MPlayer::Unguardable];
    // Damage already gathered on the target counts against its life: with life 100 and 30 waiting,
    // a hit of 70 is a knockout.
    const int remaining = saturatedDifference(target.life, target.hitDamage);
    if (!out.guarded) {
        if (target.calculateHitDamage(p.hitDef.damage, p.hitDef.kill) >= remaining) {
            if (g_system)
                g_system->playerNoLife(owner.team, target.team, p.hitDef.attr);
            out.knockOut = true;
        }
    } else if (target.calculateHitDamage(p.hitDef.guardDamage, p.hitDef.guardKill) >= remaining) {
        // A guarded hit that takes the remaining life is handled as an unguarded knockout.
        out.guarded = false;
        out.knockOut = true;
        if (g_system && g_system->roundState != MGameSystem::RoundKO)
            g_system->setWinIcon(owner.team, 3);
    }
    out.override = overrideFor(target, p);
    // An override replaces the normal reaction, so it clears both results worked out above.
    if (out.override) {
        out.guarded = false;
        out.knockOut = false;
    }
    return out;
}

void guardedHit(MPlayer& owner, MPlayer& target, MProjectile& p)
{
    target.guardHit(owner, p.hitDef, p.facing);
    owner.addPower(p.hitDef.guardGetPower);
    owner.projectileContact = MProjectileContact{p.id, 1, 0};
    if (g_system)
        g_system->createSpark(owner, p.hitDef.guardSparkNo, p.hitDef.guardSparkNoOwn, sparkPoint(owner, p),
                              p.facing != 1, true);
}

void statesAfterHit(MPlayer& owner, MPlayer& target, MProjectile& p, MTarget* entry)
{
    const MHitDef& h = p.hitDef;
    owner.giveHitStates(target, h);
    // Binding the target needs both a state given to it and a target entry to hold the position
    // and time.
    if (h.p2StateNo == -1 || !entry)
        return;
    entry->bindPosX = owner.localToScreen(float(h.snapMax[0]));
    entry->bindPosY = owner.localToScreen(float(h.snapMax[1]));
    entry->bindTime = h.p2BindTime;
}

void unguardedHit(MPlayer& owner, MPlayer& target, MProjectile& p, const HitOutcome& out, MTarget* entry)
{
    MHitDef& h = p.hitDef;
    target.hitByAttack(owner, h, float(p.pos[0]), float(p.pos[1]), p.facing, out.knockOut,
                       out.override && out.override->forceAir);
    owner.addPower(h.getPower);
    // A falling target pays the juggle cost from its entry. The cost is then zeroed in the pooled
    // projectile, so its later hits charge nothing: 15 points less a cost of 4 leave 11, and the
    // next hit still finds 11.
    if (!out.override && !owner.assertSpecial[MPlayer::NoJuggleCheck] && target.fall && h.juggle != -1 && entry) {
        entry->juggle = entry->juggle - h.juggle;
        h.juggle = 0;
    }
    owner.hitCounters[0] += h.numHits;
    if (g_system)
        g_system->updateComboCounter(owner.team, h.numHits);
    owner.projectileContact = MProjectileContact{p.id, 2, 0};
    target.hitBy[1] = MHitBySlot{0x1FF, 0};
    if (!out.override && (h.palFX.time > 0 || h.palFX.time == -1))
        target.runningPalFX = h.palFX;
    if (g_system)
        g_system->createSpark(owner, h.sparkNo, h.sparkNoOwn, sparkPoint(owner, p), p.facing != 1, false);
    // The override's own state, if it has one, takes the place of the states from the hit
    // definition, so statesAfterHit() is skipped.
    if (out.override) {
        if (out.override->stateNo != -1)
            target.changeState(out.override->stateNo);
        return;
    }
    statesAfterHit(owner, target, p, entry);
}

// Loses one hit, then pauses, or is cancelled by the other projectile.
void clash(MPlayer& owner, MProjectile& p, bool losesHit)
{
    if (losesHit)
        p.numHits = p.numHits - 1;
    // A projectile with hits left survives the clash and pauses for its own hit pause; otherwise
    // it starts its cancel ending and the owner's contact is marked as a cancel.
    if (p.numHits > 0) {
        p.hitPauseTime = p.hitDef.pauseTime;
        return;
    }
    p.enter(MProjectile::Cancelled);
    owner.projectileContact.kind = 3;
    owner.projectileContact.time = 0;
}

bool teamsMeet(const MProjectile& a, const MProjectile& b)
{
    // One side affecting the other is enough for the pair to clash.
    return affects(a.hitDef, a.team, b.team) || affects(b.hitDef, b.team, a.team);
}

bool projectilesTouch(const MProjectile& a, const MProjectile& b)
{
    const MVector3 offset = offsetBetween(a.pos[0], a.pos[1], a.pos[2], b.pos[0], b.pos[1], b.pos[2]);
    // Projectiles meet by the hurt boxes of both; their attack boxes play no part.
    return MCLSNs::isColliding(a.facing != 1, hurtBoxes(&a.animation), b.facing != 1, hurtBoxes(&b.animation),
                               offset);
}

} // namespace

// This player's attack strikes the projectiles of owner. It needs an active hit definition with
// the HitPlusP flag and a move type other than 0.
void MPlayer::hitEnemyProjectile(const MPlayer* owner)
{
    if (!owner || !owner->projectiles || !hitDef.active || !(hitDef.hitFlag & HitPlusP) || moveType == 0)
        return;
    MProjectiles& pool = *owner->projectiles;
    for (unsigned i = 0; i < pool.capacity(); ++i) {
        MProjectile* p = pool.itemAt(int(i));
        if (!p || p->state != MProjectile::Flying || !affects(hitDef, team, p->team) || p->hitPauseTime > 0 ||
            p->missTimeLeft > 0 || !touches(*p, hurtBoxes(&p->animation), *this, attackBoxes(animState.get())) ||
            p->numHits <= 0)
            continue;
        playGuardSound(*owner, *p);
        if (hitDef.p1StateNo != -1)
            changeState(hitDef.p1StateNo);
        // The hit is taken at once, unlike a hit on a player, which waits for commitHits(). From 3
        // hits the projectile drops to 2 and pauses. From 1 it is removed if removeOnHit is set;
        // otherwise it pauses and flies on, but with no hits left it can neither strike nor be
        // struck.
        p->numHits = p->numHits - 1;
        if (p->numHits < 1 && p->removeOnHit)
            p->enter(MProjectile::Removing);
        else
            p->hitPauseTime = p->hitDef.pauseTime;
    }
}

void MPlayer::projectileHit(MPlayer* target)
{
    if (!target || !projectiles || target->unhittableTime > 0)
        return;
    for (unsigned i = 0; i < projectiles->capacity(); ++i) {
        MProjectile* p = projectiles->itemAt(int(i));
        // A projectile already in its removal ending can still hit; a cancelled one or one in its
        // Hit ending cannot.
        if (!p || (p->state != MProjectile::Flying && p->state != MProjectile::Removing) || p->hitPauseTime > 0 ||
            !canHit(*target, *p))
            continue;
        const HitOutcome out = decide(*this, *target, *p);
        MTarget* entry = nullptr;
        // An overridden hit uses no target entry and skips the juggle check, so entry stays null
        // for the code below.
        if (!out.override) {
            // A projectile's hit has no activation of its own.
            entry = targetEntry(*target, -1);
            if (!entry)
                continue;
            // Too few juggle points make the projectile pass through: 3 points against a cost of 4
            // is a miss.
            if (!assertSpecial[NoJuggleCheck] && entry->juggle < p->hitDef.juggle)
                continue;
        }
        if (out.guarded)
            guardedHit(*this, *target, *p);
        else
            unguardedHit(*this, *target, *p, out, entry);
        // Pause, miss time and the lost hit are only noted here. Applied now, they would keep the
        // projectile from hitting another player in the same pass.
        p->hitPending = true;
        p->pendingHitPause = p->hitDef.pauseTime;
        p->pendingMissTime = p->missTime;
    }
}

void MPlayer::projectileHitProjectile(MPlayer* other)
{
    if (!other || !projectiles || !other->projectiles)
        return;
    for (unsigned i = 0; i < projectiles->capacity(); ++i) {
        MProjectile* a = projectiles->itemAt(int(i));
        if (!a || !hurtBoxes(&a->animation))
            continue;
        // A clash can cancel a, so its state is tested again before each further opponent.
        for (unsigned j = 0; a->state == MProjectile::Flying && j < other->projectiles->capacity(); ++j) {
            MProjectile* b = other->projectiles->itemAt(int(j));
            if (!b || b->state != MProjectile::Flying || !teamsMeet(*a, *b) || !projectilesTouch(*a, *b))
                continue;
            // Both priorities are read before either changes, so the two sides are judged alike.
            // The lower one loses a hit, the higher one loses a priority point, and equals lose
            // both. With 2 against 1, b loses a hit and a drops to 1, so their next clash is even.
            const int pa = a->priority;
            const int pb = b->priority;
            clash(*this, *a, pa <= pb);
            if (pb <= pa)
                a->priority = a->priority - 1;
            clash(*other, *b, pb <= pa);
            if (pa <= pb)
                b->priority = b->priority - 1;
        }
    }
}

} // namespace Engine
