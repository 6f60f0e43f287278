// Push and hit detection between two players: pushing apart, whether an attack reaches a
// target, whether a reversal catches an attack, and the hit-flag test.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/stage/mstage.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

enum StateType { Stand = 1, Crouch = 2, Air = 3, Lying = 4 };
enum MoveType { Idle = 0, Attack = 1, Hit = 2 };
// The low three bits of an attribute hold the posture, as stateBit() gives it; the bits above hold
// the kind of attack.
constexpr int c_stateBits = 0x7;

// Null when the player has no animation state or no current element.
const MCLSNs* attackBoxes(const MPlayer& p)
{
    const MAnimElement* e = p.animState ? p.animState->element : nullptr;
    return e ? e->clsn1 : nullptr;
}

const MCLSNs* hurtBoxes(const MPlayer& p)
{
    const MAnimElement* e = p.animState ? p.animState->element : nullptr;
    return e ? e->clsn2 : nullptr;
}

// b's place relative to a, as the box test takes it.
MVector3 offsetOf(const MPlayer& a, const MPlayer& b)
{
    // The differences are cut to whole numbers toward zero, so 3.9 and -3.9 become 3 and -3.
    return MVector3{int((b.pos.x + b.offset.x) - (a.pos.x + a.offset.x)),
                    int((b.pos.y + b.offset.y) - (a.pos.y + a.offset.y)), int(b.pos.z - a.pos.z)};
}

bool facesLeft(const MPlayer& p)
{
    return p.facing < 0;
}

// Whether a and b share a state bit and a kind bit.
bool attributesMeet(int a, int b)
{
    // Sharing one part is not enough: 0x9 and 0xA share the kind bit 0x8 but no posture, so they
    // don't meet.
    const int both = a & b;
    return (both & c_stateBits) && (both & ~c_stateBits);
}

int stateBit(int stateType)
{
    // Lying has no bit, so an attribute built from it can't meet any other.
    return stateType == Stand ? 0x1 : stateType == Crouch ? 0x2 : stateType == Air ? 0x4 : 0;
}

double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

// A player's width toward the other: front when facing it, else back.
double widthToward(const MPlayer& p, const MPlayer& other)
{
    // A player at the same x counts as being to the right.
    const bool facing = (other.pos.x >= p.pos.x) == (p.facing > 0);
    const bool air = p.stateType == Air;
    const int own = facing ? p.playerFront : p.playerBack;
    const int size = facing ? (air ? p.constants.airFront : p.constants.groundFront)
                            : (air ? p.constants.airBack : p.constants.groundBack);
    // Rounded to the nearest whole number: a scale of 0.5 and a width of 15 give 7.5, hence 8.
    return std::floor(p.localScale() * (own + size) + 0.5);
}

} // namespace

// Tests this player's posture and condition against a hit flag. Every restriction must pass before
// the posture's own bit decides.
bool MPlayer::checkHitFlags(int flags) const
{
    if (stateType == Lying && !(flags & MHitDef::Down))
        return false;
    // With this flag only a target already being hit, and not guarding, qualifies.
    if (flags & MHitDef::GetHitOnly) {
        if (moveType != Hit || guarding)
            return false;
    }
    if (!(flags & MHitDef::Falling) && fall)
        return false;
    switch (int(stateType)) {
    case Stand:
        return flags & MHitDef::High;
    case Crouch:
        return flags & MHitDef::Low;
    case Air:
        return flags & MHitDef::Air;
    case Lying:
        return flags & MHitDef::Down;
    default:
        return false;
    }
}

// Decides whether the attacker's active hit definition reaches this player; the hit itself is
// applied elsewhere. It isn't a pure test: it stores the pending juggle cost and writes the
// attacker's current posture into the definition's attribute, and the cost stays stored even if a
// later check refuses the hit.
bool MPlayer::hitByAttack(MPlayer& attacker)
{
    MHitDef& h = attacker.hitDef;
    if (!h.active || attacker.moveType == Idle || h.reversalAttr != 0 || unhittableTime > 0)
        return false;
    if (!mayBeHitAtAll())
        return false;
    int affect = h.affectTeam;
    // affectTeam is written from team 1's view, so its two low bits change places for an attacker
    // of team 2: 0x1 becomes 0x2, and 0x3 stays 0x3.
    if (attacker.team == 2)
        affect = (affect & ~0x3) | ((affect & 0x1) << 1) | ((affect & 0x2) >> 1);
    if (!(affect & team))
        return false;
    // A chained attack needs this player's last hit to have come from the same attacker with that
    // very id.
    if (h.chainId != -1 && (hitChainId != h.chainId || lastAttacker != &attacker))
        return false;
    // The second id is looked at only when the first is given.
    if (h.noChainId[0] != -1 && lastAttacker == &attacker
        && (hitChainId == h.noChainId[0] || (h.noChainId[1] != -1 && hitChainId == h.noChainId[1])))
        return false;
    // One activation hits a target once. Both the attacker's target list and this player's record
    // by slot are asked.
    MTarget* entry = findOnTargets(attacker.targets.get());
    if (entry && entry->hitId == h.activationId)
        return false;
    if (hitIdBySlot && hitIdBySlot[attacker.slot] == h.activationId)
        return false;
    if (!MCLSNs::isColliding(facesLeft(attacker), attackBoxes(attacker), facesLeft(*this), hurtBoxes(*this),
                             offsetOf(attacker, *this)))
        return false;
    if (!attacker.assertSpecial[NoJuggleCheck]) {
        // A player not yet among the targets has no juggle points to run short of, and a cost of
        // -1 is not checked.
        if (entry && h.juggle != -1 && entry->juggle < h.juggle)
            return false;
        h.pendingJuggle = h.juggle;
    }
    if (!checkHitFlags(h.hitFlag))
        return false;
    if (attacker.stateType == Lying)
        return false;
    // The posture is replaced by the one the attacker has now: 0xA, a crouching attack, becomes
    // 0xC when the attacker is in the air.
    h.attr = (h.attr & ~c_stateBits) | stateBit(attacker.stateType);
    return hitByAllows(std::uint32_t(h.attr));
}

// A cheap early refusal, made before the box test, when the two slots have no attribute bit in
// common.
bool MPlayer::mayBeHitAtAll() const
{
    // A list naming postures and kinds always leaves some attack through.
    const auto reach = [](const MHitBySlot& slot) { return slot.listedBoth ? ~0u : slot.attr; };
    return (reach(hitBy[0]) & reach(hitBy[1])) != 0;
}

// Both slots must let the attack through, and what they jointly allow must still share a posture
// and a kind with it.
bool MPlayer::hitByAllows(std::uint32_t attack) const
{
    return attributesMeet(int(attack), int(hitBy[0].maskAgainst(attack) & hitBy[1].maskAgainst(attack)));
}

// Tests whether the reverser's active reversal catches this player's active attack. Attack boxes
// are tested against attack boxes, and an activation already recorded on either side is refused.
bool MPlayer::attackHitAttack(const MPlayer& reverser) const
{
    const MHitDef& r = reverser.hitDef;
    if (!r.active || !hitDef.active || r.reversalAttr == 0)
        return false;
    if (hitIdBySlot && hitIdBySlot[reverser.slot] == r.activationId)
        return false;
    if (reverser.hitIdBySlot && reverser.hitIdBySlot[slot] == hitDef.activationId)
        return false;
    if (!MCLSNs::isColliding(facesLeft(*this), attackBoxes(*this), facesLeft(reverser), attackBoxes(reverser),
                             offsetOf(*this, reverser)))
        return false;
    return attributesMeet(hitDef.attr, r.reversalAttr);
}

// Separates two touching players, then brings them back within the stage and the screen. The
// limits come last because pushing can move a player past them.
void MPlayer::collisionChecking(MPlayer& b)
{
    MPlayer& a = *this;
    if (!a.pushChecking || !b.pushChecking)
        return;
    if (!MCLSNs::isColliding(!facesLeft(b), hurtBoxes(a), facesLeft(b), hurtBoxes(b), offsetOf(a, b)))
        return;
    const int gameType = g_system ? g_system->gameType : 0;
    // With game type 1 a dead player neither takes part in the pushing nor is held to the stage
    // bounds.
    if ((a.alive && b.alive) || gameType != 1)
        separate(b);
    for (MPlayer* p : {&a, &b}) {
        // Characters below this version, or without data, are held to the stage bounds even when
        // they aren't constrained to the screen.
        const bool older = !p->charData || p->charData->version < 0x1010000;
        if ((older || p->constrainOnScreen) && (p->alive || gameType != 1))
            p->keepInStageBounds();
    }
    for (MPlayer* p : {&a, &b}) {
        if (p->constrainOnScreen)
            p->constrainInsideScreen();
    }
}

void MPlayer::separate(MPlayer& b)
{
    MPlayer& a = *this;
    // Up is negative y, so this is true when b is more than a's height above a standing a. They
    // then pass without pushing, and likewise with the roles exchanged.
    if (a.stateType == Stand && a.pos.y - b.pos.y > a.constants.height * a.localScale())
        return;
    if (b.stateType == Stand && b.pos.y - a.pos.y > b.constants.height * b.localScale())
        return;
    MPlayer* left = &a;
    MPlayer* right = &b;
    if (a.pos.x > b.pos.x) {
        std::swap(left, right);
    } else if (a.pos.x == b.pos.x) {
        // At equal x the sides come from the facings. Opposite facings are placed face to face;
        // with equal ones, an airborne player that isn't attacking goes behind the other.
        const bool bRight = b.facing > 0;
        const bool swapToA = (a.facing != b.facing && bRight)
                             || (a.facing == b.facing
                                 && ((bRight && b.moveType != Attack && b.stateType == Air)
                                     || (a.facing < 0 && a.moveType != Attack && a.stateType == Air)));
        if (swapToA)
            std::swap(left, right);
    }
    const double w = gameWidth();
    // Keeps at least 10 units between them at a width of 320. At 640 that is 20, so players at 100
    // and 104 move to 92 and 112.
    if (right->pos.x - left->pos.x < 10 * w / 320) {
        const double middle = (left->pos.x + right->pos.x) / 2;
        left->pos.x = middle - 5 * w / 320;
        right->pos.x = middle + 5 * w / 320;
    }
    // Computed after the sides are settled, since widthToward() reads the new positions. Each
    // takes half of the overlap: a need of 30 and a gap of 20 move both by 5.
    const double need = widthToward(*left, *right) + widthToward(*right, *left);
    const double gap = right->pos.x - left->pos.x;
    if (gap < need) {
        left->pos.x -= (need - gap) / 2;
        right->pos.x += (need - gap) / 2;
    }
}

void MPlayer::keepInStageBounds()
{
    if (!g_system || !g_system->stageLoaded())
        return;
    const MStage& s = *g_system->stage;
    // Converts stage units to game units: a stage width of 320 in a game of 640 turns a left bound
    // of -150 into -300. std::clamp needs each lower bound to be no greater than its upper one.
    const double k = g_system->gameCoord.width / s.localWidth;
    pos.x = std::clamp(pos.x, s.leftBound * k, s.rightBound * k);
    pos.z = std::clamp(pos.z, s.topZ * k, s.botZ * k);
}

} // namespace Engine
