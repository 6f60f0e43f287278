// The recorder of learned moves: what a move started by a command did, from its state
// entry until the player is free again, merged into the player's tables.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mtriggerreadings.h"
#include "engine/gameplay/animation/manimelement.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/player/mplayer.h"

#include <algorithm>
#include <cstring>

namespace Engine {

namespace {

// storeMove accepts start types from 1 to 3: air moves go to the air table, standing and crouching
// ones to the ground table.
constexpr int TypeStand = 1;
constexpr int TypeAir = 3;

// An activePause of -1 means no pause; without a game system nothing counts as paused.
bool pauseRuns() { return g_system && g_system->activePause != -1; }

int contactOf(const MPlayer& p)
{
    if (p.moveContact == 1)
        return MAITable::Guarded;
    return p.moveContact == 2 ? MAITable::Hit : MAITable::NoContact;
}

// The move so far: ticks, forward and vertical travel from where it began.
MAIMove sampleOf(const MPlayer& p)
{
    const MAIRecorder& r = p.ai.work.recorder;
    MAIMove move;
    move.duration = MAIVector4::sample(r.ticks);
    // Multiplying by the starting facing makes forward travel positive on either side: from x 100
    // facing -1 to x 70 gives (70 - 100) * -1 = 30.
    move.forward = MAIVector4::sample(int((p.pos.x - r.startX) * r.startFacing));
    move.vertical = MAIVector4::sample(int(p.pos.y - r.startY));
    return move;
}

// Every box of the set widens the reach; relative places the boxes from where the move
// began, in its facing.
void widenBy(MAICLSN& reach, bool& known, const MCLSNs* boxes, const MPlayer& p, bool relative)
{
    if (!boxes)
        return;
    const MAIRecorder& r = p.ai.work.recorder;
    // Without relative both offsets stay 0, so the boxes are measured from the player's own axis.
    const int dx = relative ? int((p.pos.x - r.startX) * r.startFacing) : 0;
    const int dy = relative ? int(p.pos.y - r.startY) : 0;
    const bool turned = relative && p.facing != r.startFacing;
    for (std::int32_t i = 0; i < boxes->filled; ++i) {
        const MCLSN& box = boxes->boxes[i];
        // A player who turned round since the start has its boxes mirrored, and the ends swap so
        // that left stays the smaller: 10 to 40 becomes -40 to -10.
        const int left = turned ? -box.x2 : box.x1;
        const int right = turned ? -box.x1 : box.x2;
        MAIRecorder::widen(reach, !known, dx + left, dy + box.y1, dx + right, dy + box.y2);
        known = true;
    }
}

void widenTableReach(MAICLSN& reach, const MCLSNs* boxes, const MPlayer& p)
{
    // A table reach has no flag of its own, so an empty reach means that no box has been counted
    // yet. beginAIRecording must therefore empty both reaches first.
    bool known = !reach.isEmpty();
    widenBy(reach, known, boxes, p, true);
}

void storeMove(MPlayer& p)
{
    MAIRecorder& r = p.ai.work.recorder;
    // A move begun in any other state type, such as lying, is dropped without being stored.
    if (r.startStateType < TypeStand || r.startStateType > TypeAir)
        return;
    MGroupedMap<MAITable>* map = (r.startStateType == TypeAir ? p.aiHints.air : p.aiHints.ground).get();
    if (!map)
        return;
    const int found = map->find(0, r.table.stateNo);
    if (found >= 0) {
        map->itemAt(found)->update(&r.table, r.contact);
        return;
    }
    // A full map keeps what it learned.
    map->add(0, r.table.stateNo, r.table);
}

// Closes the record when updateAITables sees the move end. The end sample is taken only if an
// attack was seen and the player is idle with control; a move cut short by a hit or by a foreign
// state is stored without one.
void finishMove(MPlayer& p)
{
    MAIRecorder& r = p.ai.work.recorder;
    if (r.phase == MAIRecorder::AttackSeen && p.moveType == 0 && p.ctrl) {
        const MAIMove sample = sampleOf(p);
        r.table.toEnd[r.contact] = sample;
        // If control never came back earlier, the end of the move is also the moment of control.
        if (!r.table.toControl[r.contact].hasDuration())
            r.table.toControl[r.contact] = sample;
    }
    storeMove(p);
    r = MAIRecorder{};
}

bool hitDefReaches(const MPlayer& p, const MAnimElement* frame)
{
    return p.hitDef.active && frame && frame->clsn1 && frame->clsn1->filled > 0;
}

bool projectileFlies(const MPlayer& p)
{
    int count = 0;
    const int id = p.ai.work.recorder.projectileId;
    // count is read only after projectileCount has succeeded; a negative id means that nothing was
    // launched.
    return id >= 0 && MTriggerReadings::projectileCount(p, id, count) && count > 0;
}

// A hit definition reaching out, or a launched projectile, begins the move's attack.
void attackBegins(MPlayer& p, const MAnimElement* frame)
{
    MAIRecorder& r = p.ai.work.recorder;
    const bool hitDef = hitDefReaches(p, frame);
    if (!hitDef && r.projectileId < 0)
        return;
    r.phase = MAIRecorder::AttackSeen;
    const MAIMove sample = sampleOf(p);
    // Startup and the first attack form share this sample; from the next tick on attackGoesOn
    // overwrites the form but leaves the startup.
    r.table.startup = sample;
    r.table.forms[r.contact] = sample;
    if (!hitDef)
        return;
    r.table.hitFlags = p.hitDef.hitFlag;
    r.table.guardFlags = p.hitDef.guardFlag;
    r.table.attr = p.hitDef.attr;
    // A hit definition's second attribute mask: what its reversal catches (0 for a HitDef).
    r.table.attr2 = p.hitDef.reversalAttr;
    // The counter's present value is the baseline, so only later hits add damage.
    r.hitsCounted = p.hitCounters[1];
}

void attackGoesOn(MPlayer& p, const MAnimElement* frame)
{
    MAIRecorder& r = p.ai.work.recorder;
    if (hitDefReaches(p, frame) || projectileFlies(p)) {
        // Overwritten on each tick the attack lasts, so the form ends up holding the last active
        // tick.
        r.table.forms[r.contact] = sampleOf(p);
        const int hits = p.hitCounters[1];
        if (hits > r.hitsCounted) {
            // Several hits in one tick all count: a maximum of 30, damage 20 and a counter going
            // from 1 to 3 give 30 + 20 * 2 = 70.
            const int total = r.table.damage.max + p.hitDef.damage * (hits - r.hitsCounted);
            r.table.damage = MAIVector4::sample(total);
            r.hitsCounted = hits;
        }
    }
    if (p.ctrl && !r.table.toControl[r.contact].hasDuration())
        r.table.toControl[r.contact] = sampleOf(p);
}

} // namespace

// Called at a state's entry. The state's known table is looked up even when hints are off, because
// an opponent's recognise reads it from here.
void MPlayer::beginAIRecording(MGroupedMap<MAITable>* tables)
{
    MAIWork& work = ai.work;
    const int found = tables ? tables->find(0, stateNo) : -1;
    work.stateTable = found >= 0 ? tables->itemAt(found) : nullptr;
    if (!ai.hintsEnabled)
        return;
    MAIRecorder& r = work.recorder;
    // A record still open at this point is discarded, not stored.
    r = MAIRecorder{};
    r.phase = MAIRecorder::Recording;
    r.startStateType = stateType;
    r.startX = float(pos.x);
    r.startY = float(pos.y);
    r.startFacing = facing;
    r.table.stateNo = stateNo;
    r.table.startValue = 1;
    // The state it came from: number, type, move type and control.
    r.table.inputs[0] = MAIInput{prevStateNo, {stateType, moveType}, ctrl ? 1 : 0};
    r.table.inputCount = 1;
    static_assert(sizeof r.table.stateInfo == sizeof commandsTested, "the tested commands are the state's information");
    // perform later forces the first of these entries as a command to replay the move.
    std::memcpy(r.table.stateInfo, commandsTested, sizeof r.table.stateInfo);
    MAIRecorder::empty(r.table.attackReach);
    MAIRecorder::empty(r.table.clsnReach);
}

void MPlayer::recordProjectileLaunch(int projectileId)
{
    MAIRecorder& r = ai.work.recorder;
    // Launches count only until the attack is seen, and the latest one replaces an earlier id.
    if (ai.hintsEnabled && r.phase == MAIRecorder::Recording)
        r.projectileId = projectileId;
}

void MPlayer::updateAITables(bool timeRuns)
{
    MAIWork& work = ai.work;
    // A move ends when the player is idle with control, is being hit, or runs a state that belongs
    // to another player.
    const bool ends = (moveType == 0 && ctrl) || moveType == 2 || !stateOwner.isOwn();
    if (ends)
        work.stateTable = nullptr;
    if (!ai.hintsEnabled)
        return;
    MAIRecorder& r = work.recorder;
    const MAnimElement* frame = animState ? animState->element : nullptr;
    // The hurt reach grows in every state that has a slot, whether or not a move is being
    // recorded.
    const int slot = MAIRecorder::hurtSlotOf(stateNo);
    if (slot >= 0 && frame)
        widenBy(work.hurtReach[slot], work.hurtKnown[slot], frame->clsn2, *this, false);
    if (r.phase == MAIRecorder::Off)
        return;
    if (ends) {
        finishMove(*this);
        return;
    }
    // The first contact is kept for the rest of the move and selects the entry that later samples
    // go to.
    if (r.contact == MAITable::NoContact)
        r.contact = contactOf(*this);
    const bool counting = timeRuns && hitPauseTime == 0 && !pauseRuns();
    if (counting && frame) {
        widenTableReach(r.table.attackReach, frame->clsn1, *this);
        widenTableReach(r.table.clsnReach, frame->clsn2, *this);
    }
    if (r.phase == MAIRecorder::Recording)
        attackBegins(*this, frame);
    else
        attackGoesOn(*this, frame);
    // Counted after sampling, so an attack on the very first tick has a startup of 0. Paused ticks
    // are left out.
    if (counting)
        ++r.ticks;
}

} // namespace Engine
