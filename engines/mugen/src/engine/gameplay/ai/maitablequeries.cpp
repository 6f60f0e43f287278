/*
 * Predicts whether a move would connect and selects the player's counter moves on that basis.
 * aiUpdateTables() goes through the tables for the player's ground or air state, scores each
 * against the opponent's tracked move and keeps those above zero. The score asks aiHitByEnemy(),
 * which tests attack boxes against hurt boxes, taking a recorded reach where one is usable and the
 * boxes of the current animation element otherwise.
 */
#include "engine/gameplay/ai/maitablequeries.h"

#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/player/mplayer.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr int StandType = 1;
constexpr int AirType = 3;
constexpr int LyingType = 4;
constexpr int Unfit = -100;
constexpr int Fit = 100;

// Learned files carry reaches that never saw a box as +-FLT_MAX: beyond this they are none.
constexpr float ReachLimit = 65536.0f;

bool isUsable(const MAICLSN& reach)
{
    if (reach.isEmpty())
        return false;
    // Written as a negated "less than" so that a NaN mean is rejected too.
    for (const MAIVector4* edge : {&reach.left, &reach.top, &reach.right, &reach.bottom})
        if (!(std::fabs(edge->mean) < ReachLimit))
            return false;
    return true;
}

// One box standing for a recorded reach (corners ordered); a set over it without allocating.
struct ReachBox
{
    MCLSN box;
    MCLSNs set{1, &box, 1, 1};

    explicit ReachBox(const MAICLSN& reach)
    {
        box.x1 = int(std::min(reach.left.mean, reach.right.mean));
        box.y1 = int(std::min(reach.top.mean, reach.bottom.mean));
        box.x2 = int(std::max(reach.left.mean, reach.right.mean));
        box.y2 = int(std::max(reach.top.mean, reach.bottom.mean));
    }
    // set points at this object's own box; a copy's set would point at the box of the object it
    // came from.
    ReachBox(const ReachBox&) = delete;
    ReachBox& operator=(const ReachBox&) = delete;
};

const MAnimElement* frameOf(const MPlayer* p)
{
    return p->animState ? p->animState->element : nullptr;
}

// The recorded reach that stands in for the victim's hurt boxes, or null.
const MAICLSN* hurtReachOf(const MPlayer* p)
{
    const MAIWork& work = p->ai.work;
    const int slot = MAIRecorder::hurtSlotOf(p->stateNo);
    // A state with a hurt slot uses that slot or nothing; only states without one fall back to the
    // reach in the current state's table.
    if (slot >= 0)
        return work.hurtKnown[slot] && isUsable(work.hurtReach[slot]) ? &work.hurtReach[slot] : nullptr;
    const MAITable* table = work.stateTable;
    return table && isUsable(table->attackReach) ? &table->attackReach : nullptr;
}

// Needs a bit above the lowest three and one within them: 9 passes, 8 and 5 do not.
bool strikesHurtKind(std::int32_t mask)
{
    return mask > 7 && (mask & 7) != 0;
}

// Fit is given at most once and each failed test takes 100 away, so a total above 0 means that it
// was given and nothing failed. A table with a non-zero attr2 can earn it only before the
// opponent's hit.
int score(MPlayer* p, const MAIWork& work, const MAITable& table, float remaining, bool beforeHit)
{
    // The counter must come out with time to spare: with 8 ticks remaining, a mean startup of 8
    // already fails.
    int total = Unfit * (remaining <= table.startup.duration.mean);
    total += Unfit * !aiHitByEnemy(work.opponent, p, &table);
    const std::int32_t mask = table.attr2;
    if (mask == 0) {
        total += Fit;
    } else if (beforeHit) {
        total += Fit;
        // The counter must also last as long as the remaining time. The mean is cut to whole
        // ticks, so 11.9 counts as 11 and fails against 11.5.
        total += Unfit * (float(int(table.forms[MAITable::NoContact].duration.mean)) < remaining);
        total += Unfit * !strikesHurtKind(mask & table.attr);
    }
    if (beforeHit)
        total += Unfit * strikesHurtKind(work.opponentMove.attr2 & work.opponentMove.attr);
    total += Unfit * !p->ctrl;
    return total;
}

} // namespace

bool aiHitByEnemy(const MPlayer* player, const MPlayer* attacker, const MAITable* table)
{
    const MAnimElement* own = frameOf(player);
    const MAnimElement* theirs = frameOf(attacker);
    if (!own || !theirs)
        return false;
    const MCLSNs* hurt = own->clsn2;
    const MAICLSN* hurtReach = hurtReachOf(player);
    // Both ReachBox objects live to the end of the function because hurt and attack may point into
    // them. One built from an empty reach is not used.
    const ReachBox hurtBox(hurtReach ? *hurtReach : MAICLSN{});
    if (hurtReach)
        hurt = &hurtBox.set;
    const MCLSNs* attack = theirs->clsn1;
    const MAITable* attackTable = table ? table : attacker->ai.work.stateTable;
    const bool recorded = attackTable && isUsable(attackTable->attackReach);
    const ReachBox attackBox(recorded ? attackTable->attackReach : MAICLSN{});
    if (recorded)
        attack = &attackBox.set;
    // The offset is cut to whole units towards zero: -3.7 becomes -3.
    const MVector3 offset{int(attacker->pos.x - player->pos.x), int(attacker->pos.y - player->pos.y), 0};
    return MCLSNs::isColliding(player->facing == -1, hurt, attacker->facing == -1, attack, offset);
}

int aiUpdateTables(MPlayer* player)
{
    MAIWork& work = player->ai.work;
    work.candidateCount = 0;
    // Ends the list before the early returns, so they leave an empty list and not the previous
    // one.
    work.candidates[0] = nullptr;
    const int type = player->stateType;
    MGroupedMap<MAITable>* map = (type == AirType ? player->aiHints.air : player->aiHints.ground).get();
    const MPlayer* opponent = work.opponent;
    if (!work.tracking || type < StandType || type >= LyingType || !map || !opponent || !opponent->active)
        return 0;
    const float ticks = float(work.opponentTicks);
    const float startup = work.opponentMove.startup.duration.mean;
    const bool beforeHit = startup > ticks;
    const int contact = opponent->ai.work.recorder.contact;
    // With a mean startup of 12 and 5 ticks passed, the hit is still to come and 7 ticks remain.
    // From tick 12 on, the time to regain control after the recorded contact is counted instead.
    const float reference = beforeHit ? startup : work.opponentMove.toControl[contact].duration.mean;
    if (!beforeHit && std::fabs(reference) <= 0.00001f)
        return 0;
    const float remaining = reference - ticks;
    // The map keeps the iteration position itself, so nothing called in this loop may iterate the
    // same map.
    for (MAITable* table = map->getFirst(); table && work.candidateCount < MAIWork::CandidateCapacity;
         table = map->getNext()) {
        if (score(player, work, *table, remaining, beforeHit) > 0)
            work.candidates[work.candidateCount++] = table;
    }
    // The index can reach CandidateCapacity, so the array needs one entry more than that.
    work.candidates[work.candidateCount] = nullptr;
    return work.candidateCount;
}

} // namespace Engine
