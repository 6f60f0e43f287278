// The AI's decision machine: come-here trips, random actions, recognising the opponent's
// move from its learned table, guarding against it and countering with a move of its own.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/ai/maikeys.h"
#include "engine/gameplay/ai/maitablequeries.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/player/mplayer.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Bounds the passes aiThink makes in one tick when the state keeps changing.
constexpr int PassLimit = 100;
// At this level the machine never starts random actions or counters during startup, but counters
// after an attack whenever aiUpdateTables offers something.
constexpr int ReactLevel = 9;
constexpr int ComeHereOffset = 40;
constexpr int TypeStand = 1;
constexpr int TypeCrouch = 2;
constexpr int TypeAir = 3;
constexpr int TypeLying = 4;
constexpr int MoveIdle = 0;
constexpr int MoveAttack = 1;
constexpr int MoveHit = 2;
constexpr int ContactHit = 2;
constexpr std::int32_t GuardHigh = 4;
constexpr std::int32_t GuardLow = 8;
constexpr std::int32_t GuardMask = 0xC;
constexpr std::int32_t ThrowLikeAttr = 0x6D8;
// Size of the forced command list; a list that is not full ends with -1.
constexpr int ForcedLimit = 9;

// One tick of thinking: the player, its opponent and what the tick found out.
struct Thought
{
    MPlayer& p;
    MPlayer& target;
    MAIWork& w;
    int level;
    // |dx| as an integer.
    int distance;
    // A kind-0 event of the target arrived this tick.
    bool targetStarted = false;
};

// Gives a number below count, or 0 without touching the generator when count is not positive. All
// draws share the match's generator, so adding, removing or reordering one changes every later
// result.
int draw(int count)
{
    return count > 0 ? g_system->matchRng.next() % count : 0;
}

// The tick count restarts at 0, and code testing for 0 relies on the new state running in the same
// tick, before endTick raises it to 1.
void setState(MAIWork& w, int state)
{
    w.prevState = w.state;
    w.state = state;
    w.ticksInState = 0;
}

// A null player matches events from anyone.
MAIEvent* findEvent(MAIWork& w, const MPlayer* from, int kind)
{
    for (int i = 0; i < w.eventCount; ++i) {
        MAIEvent& event = w.events[i];
        if (event.kind == kind && (!from || event.player == from))
            return &event;
    }
    return nullptr;
}

void handleEvent(MAIWork& w, const MPlayer* from, int kind)
{
    // Changing the kind hides the event from later passes of the same tick.
    if (MAIEvent* event = findEvent(w, from, kind))
        event->kind = MAIEvent::Handled;
}

bool isAttacking(const MPlayer& p) { return p.moveType == MoveAttack; }
bool isHit(const MPlayer& p) { return p.moveType == MoveHit; }

// Appends at the -1 terminator and moves it one place on: 7, -1 with label 3 becomes 7, 3, -1. A
// full list ignores the label, and the ninth entry leaves no terminator.
void forceLabel(MPlayer& p, std::int32_t label)
{
    std::int32_t* labels = p.ai.forcedCommands;
    int count = 0;
    while (count < ForcedLimit && labels[count] != -1)
        ++count;
    if (count >= ForcedLimit)
        return;
    labels[count] = label;
    if (count + 1 < ForcedLimit)
        labels[count + 1] = -1;
}

// The opponent's move recorded as its duration up to the end of its attack, in the form of
// the contact result, or the next form that has data.
float attackEnd(const MAITable& move, int contact)
{
    // The contact is clamped to 0 to 2 before it is used as an index. If no form has data the
    // result is 0, which react takes as an attack already over.
    for (int form = std::max(0, std::min(contact, 2)); form < 3; ++form)
        if (move.forms[form].hasDuration())
            return move.forms[form].duration.mean;
    return 0.0f;
}

bool hasData(const MAITable& move)
{
    return move.inputCount > 0 || move.startup.hasDuration() || move.forms[0].hasDuration()
           || move.forms[1].hasDuration() || move.forms[2].hasDuration();
}

// Come-here request (1): a trip to just before the target when it holds start.
void planTrip(Thought& t)
{
    MPlayer& p = t.p;
    if (!t.target.cmdBuffer.isHeld(MAIKeys::S))
        return;
    // The goal lies 40 short of the target on the player's side: with the target at 200, facing 1
    // gives 160 and facing -1 gives 240.
    const int tx = int(t.target.pos.x - double(p.facing * ComeHereOffset));
    const int ty = int(t.target.pos.y);
    const MCharacterConstants& c = p.constants;
    t.w.travel.startX = int(p.pos.x);
    t.w.travel.plan(p.facing, float(p.pos.x), tx, ty, {c.jumpFwd, c.jumpBack, c.jumpY, c.yaccel});
    // pass calls travel right after this, so the trip begins in the same tick.
    setState(t.w, MAIWork::Travel);
}

bool waypointReached(const MPlayer& p, const MAITravel& travel, const MAITravel::Waypoint& point)
{
    // The side the trip came from decides what reached means, so overshooting counts: from 100 to
    // 160, any x beyond 159 will do.
    const double side = double(point.x - travel.startX);
    const double left = double(point.x) - p.pos.x;
    const bool closeOnItsSide = side >= 0 ? left < 1.0 : left > -1.0;
    if (point.mode == MAITravel::Walk)
        return closeOnItsSide;
    const bool airborne = p.pos.y < 0;
    // Up is negative, so a jump point is reached at or above its height, or once the player no
    // longer rises and has no sideways speed.
    return airborne && (p.pos.y <= point.y || (p.vel.y >= 0 && p.vel.x == 0));
}

void travel(Thought& t)
{
    MPlayer& p = t.p;
    MAITravel& trip = t.w.travel;
    const MAITravel::Waypoint* point = trip.current();
    if (point && waypointReached(p, trip, *point)) {
        ++trip.index;
        // The next point's side is measured from here, not from the start of the trip.
        trip.startX = int(p.pos.x);
        point = trip.current();
    }
    if (!point) {
        aiStopMoving(&p);
        setState(t.w, MAIWork::Idle);
        return;
    }
    MCommandBuffer& keys = p.cmdBuffer;
    // Keys are relative to the facing, so the offset is turned the same way: a positive value
    // means the point lies in front.
    const double ahead = double(p.facing) * (double(point->x) - p.pos.x);
    const unsigned toward = ahead >= 0 ? MAIKeys::Forward : MAIKeys::Back;
    const unsigned away = ahead >= 0 ? MAIKeys::Back : MAIKeys::Forward;
    MAIKeys::release(keys, away);
    MAIKeys::release(keys, MAIKeys::Down);
    if (std::fabs(ahead) >= 1.0)
        MAIKeys::press(keys, toward);
    else
        MAIKeys::release(keys, toward);
    if (point->mode == MAITravel::Jump)
        MAIKeys::press(keys, MAIKeys::Up);
    else
        MAIKeys::release(keys, MAIKeys::Up);
}

// Event scan (2): the target is free again and not attacking: its move is over.
void scanEvents(Thought& t)
{
    // With tracking off, react falls back to Idle in the same pass.
    if (findEvent(t.w, &t.target, MAIEvent::BecameFree) && !isAttacking(t.target))
        t.w.tracking = false;
}

// Decide to act (3): a random timer, shorter the closer the fight.
void decideToAct(Thought& t)
{
    // Only a final 0 acts, and each halving doubles the chance: none gives 1 in 60, while a
    // distance of 40 after 200 ticks halves three times and gives 8 in 60.
    int d = draw(60);
    if (t.w.ticksInState > 150)
        d /= 2;
    if (t.distance <= 99)
        d /= 2;
    if (t.distance <= 49)
        d /= 2;
    if (isHit(t.p)) {
        if (t.p.hitCount > 2)
            d /= 2;
        if (t.p.stateType == TypeLying)
            d /= 2;
    }
    if (d == 0)
        setState(t.w, MAIWork::Act);
}

// Recognise (4): the target started a move; the AI may know it from its table.
void recognise(Thought& t)
{
    MAIEvent* event = findEvent(t.w, &t.target, MAIEvent::EnteredState);
    if (!event)
        return;
    // Set even when the move is not recognised; it makes react and act give up what they were
    // doing.
    t.targetStarted = true;
    // Spent before the draw, so a later pass in this tick cannot try again.
    event->kind = MAIEvent::Handled;
    // Level 1 recognises on 4 of 12 draws; level 9 on all of them.
    if (!event->tables || draw(12) >= t.level + 3)
        return;
    const MAITable* table = t.target.ai.work.stateTable;
    if (!table)
        return;
    // A copy, because the target clears its stateTable pointer when its move ends, while react
    // still needs the data.
    t.w.opponentMove = *table;
    t.w.opponent = &t.target;
    t.w.tracking = true;
    t.w.opponentTicks = 0;
}

// Threat (5): the recognised move would hit: react.
void watchThreat(Thought& t)
{
    MAIWork& w = t.w;
    // The cooldown stops the same move from being judged on every tick.
    if (!w.tracking || w.guardCooldown != 0 || !t.p.ctrl || !w.opponent)
        return;
    const float activeEnd = w.opponentMove.forms[MAITable::NoContact].duration.mean;
    // An end of 0 means that no duration is known, so the attack counts as still running.
    if (!(activeEnd > float(w.opponentTicks) || activeEnd == 0.0f))
        return;
    if (!aiHitByEnemy(&t.p, w.opponent, &w.opponentMove))
        return;
    // Set before the reaction draw, so a failed draw also has to wait: 5 to 7 ticks at level 1, 5
    // from level 4 up.
    w.guardCooldown = t.level < 4 ? draw(4 - t.level) + 5 : 5;
    // Level 1 reacts on 13 of 20 draws, levels 8 and 9 on all.
    if (t.level + 11 >= draw(20))
        setState(w, MAIWork::React);
}

// Counter (7): one of the candidates is replayed.
void chooseCounter(Thought& t)
{
    MAIWork& w = t.w;
    // Both callers come here only after aiUpdateTables returned more than 0; on an empty list draw
    // would still pick index 0.
    w.chosen = w.candidates[draw(w.candidateCount)];
    w.wantedStateType = 0;
    w.actionStarted = false;
    setState(w, MAIWork::Perform);
}

// Guard (9): back, and down for a low attack.
void guard(Thought& t)
{
    MPlayer& p = t.p;
    // Keys stay untouched while no attack is near or the player cannot act.
    if (!t.w.attackNear || isAttacking(p) || !p.ctrl)
        return;
    MCommandBuffer& keys = p.cmdBuffer;
    MAIKeys::release(keys, MAIKeys::Up);
    MAIKeys::release(keys, MAIKeys::Forward);
    MAIKeys::press(keys, MAIKeys::Back);
    if (t.w.crouchGuard)
        MAIKeys::press(keys, MAIKeys::Down);
    else
        MAIKeys::release(keys, MAIKeys::Down);
}

bool counterDuringStartup(Thought& t, float startup)
{
    const int ticks = t.w.opponentTicks;
    // An unknown startup of 0 also stops here, which keeps the divisor below positive.
    if (ticks <= 0 || float(ticks) >= startup)
        return false;
    int chance = 0;
    // The chance is in percent: at startup 8 and tick 2 it is -1 + 0 + 2 + 3 = 4. Level 9 keeps 0.
    if (t.level != ReactLevel)
        chance = int(-6.0f / (startup - float(ticks)) + float(ticks / 4) + 2.0f + (ticks < 3 ? 3.0f : 0.0f));
    // The tables are searched only after the draw has succeeded.
    return draw(100) < chance && aiUpdateTables(&t.p) > 0;
}

bool counterAfterAttack(Thought& t)
{
    const int o = t.distance;
    int a = t.level * 5;
    if (o > 200)
        a /= 2;
    if (t.level != ReactLevel) {
        // Level 4 at distance 60 gives 20 + 20 = 40 percent; at distance 250 the level's share is
        // halved twice, leaving 5.
        const int chance = ((o <= 49) + (o <= 99) + (o < 75)) * 10 + (o < 151 ? a : a / 2);
        if (draw(100) >= chance)
            return false;
    }
    return aiUpdateTables(&t.p) > 0;
}

// React (6): guard through the recognised move and counter when a chance comes.
void react(Thought& t)
{
    MAIWork& w = t.w;
    if (!w.tracking || !w.opponent || !w.opponent->active || !hasData(w.opponentMove)) {
        setState(w, MAIWork::Idle);
        return;
    }
    // A start that led into React this very tick must not end it, so only a React from an earlier
    // tick gives way to a new move.
    if (t.targetStarted && w.ticksInState > 0) {
        setState(w, MAIWork::Idle);
        return;
    }
    const float startup = w.opponentMove.startup.duration.mean;
    if (counterDuringStartup(t, startup)) {
        chooseCounter(t);
        return;
    }
    // The height is chosen once on entry. A move that can be guarded both ways keeps the present
    // posture; one guarded only low makes the player crouch.
    if (w.ticksInState == 0) {
        const std::int32_t heights = w.opponentMove.guardFlags & GuardMask;
        w.crouchGuard = heights == GuardMask ? t.p.stateType == TypeCrouch : heights == GuardLow;
    }
    if (attackEnd(w.opponentMove, w.recorder.contact) > float(w.opponentTicks)) {
        guard(t);
        return;
    }
    handleEvent(w, &t.target, MAIEvent::BecameFree);
    // Without control the state stays React, and the counter is tried again on a later tick.
    if (!t.p.ctrl)
        return;
    if (counterAfterAttack(t))
        chooseCounter(t);
    else
        setState(w, MAIWork::Idle);
}

// Perform (8): take the stance the move starts from, then force its command.
void perform(Thought& t)
{
    MAIWork& w = t.w;
    MPlayer& p = t.p;
    const MAITable* table = w.chosen;
    if (!table) {
        setState(w, MAIWork::Idle);
        return;
    }
    if (w.ticksInState == 0 && !w.actionStarted) {
        w.wantedStateType = table->inputCount > 0 ? table->inputs[0].values[0] : int(p.stateType);
        // If any recorded start stance matches the present one, that one is kept and no change of
        // stance is needed.
        for (int i = 0; i < std::min(table->inputCount, MAITable::InputCapacity); ++i)
            if (table->inputs[i].values[0] == p.stateType)
                w.wantedStateType = p.stateType;
    }
    if (w.actionStarted) {
        // On the tick the command is forced the player may still be idle with control, so the end
        // is looked for only on later ticks.
        if (w.ticksInState > w.actionStartTick && p.moveType == MoveIdle && p.ctrl)
            setState(w, MAIWork::Idle);
        return;
    }
    MCommandBuffer& keys = p.cmdBuffer;
    if (w.wantedStateType == TypeAir) {
        MAIKeys::release(keys, MAIKeys::Down);
        MAIKeys::press(keys, MAIKeys::Up);
    } else if (w.wantedStateType == TypeCrouch) {
        MAIKeys::release(keys, MAIKeys::Up);
        MAIKeys::press(keys, MAIKeys::Down);
    } else if (w.wantedStateType == TypeStand) {
        MAIKeys::release(keys, MAIKeys::Up);
        MAIKeys::release(keys, MAIKeys::Down);
    }
    // The stance keys get ticks 0 to 3; at tick 4 the command is forced even if the stance was not
    // reached.
    if (p.stateType == w.wantedStateType || w.ticksInState >= 4) {
        forceLabel(p, table->stateInfo[0]);
        w.actionStarted = true;
        w.actionStartTick = w.ticksInState;
    }
}

void defend(Thought& t)
{
    MPlayer& p = t.p;
    MCommandBuffer& keys = p.cmdBuffer;
    if (p.guarding) {
        // A running guard is adjusted on only 30 of 100 draws, and a hit that can be guarded at
        // both heights changes nothing.
        if (draw(100) > 29)
            return;
        const std::int32_t height = t.target.hitDef.guardFlag & GuardMask;
        if (height == GuardLow)
            MAIKeys::press(keys, MAIKeys::Down);
        else if (height == GuardHigh)
            MAIKeys::release(keys, MAIKeys::Down);
        return;
    }
    MAIKeys::release(keys, MAIKeys::Up);
    MAIKeys::release(keys, MAIKeys::Forward);
    MAIKeys::press(keys, MAIKeys::Back);
    if (draw(100) < (t.target.stateType == TypeCrouch ? 75 : 25))
        MAIKeys::press(keys, MAIKeys::Down);
    else
        MAIKeys::release(keys, MAIKeys::Down);
}

bool wantsToGuard(Thought& t)
{
    const int g = t.p.stateTime;
    const int o = t.distance;
    // Guarding is likeliest early in a state. At level 4 and distance 60 with an attack near,
    // state time 0 gives c = 33 and 33 * 10 / 14 = 23 percent; state time 20 gives c = 5 and 3
    // percent.
    const int q = g > 1 ? 10 : t.level / 2 + 26;
    const int u = (g > 4 ? q : q + 5) + 5 * (g < 11) - 5;
    const int late = g > 1 ? t.level / 2 + u + 6 : t.level / 2 + u + 16;
    int c = o > 29 ? u : late;
    if (o >= 161)
        c /= 2;
    return draw(100) < (t.w.attackNear ? c : c / 5) * (t.level + 6) / 14;
}

// r must be 0 to 18. Repeated rows act as weights, so forward alone comes up 6 times in 19; a 0
// means no second key.
void pressDirection(MCommandBuffer& keys, int r)
{
    static const unsigned char directions[19][2] = {
        {MAIKeys::Up, MAIKeys::Back}, {MAIKeys::Up, 0}, {MAIKeys::Up, MAIKeys::Forward},
        {MAIKeys::Up, MAIKeys::Forward}, {MAIKeys::Up, MAIKeys::Forward}, {MAIKeys::Forward, 0},
        {MAIKeys::Forward, 0}, {MAIKeys::Forward, 0}, {MAIKeys::Forward, 0}, {MAIKeys::Forward, 0},
        {MAIKeys::Forward, 0}, {MAIKeys::Back, 0}, {MAIKeys::Back, 0}, {MAIKeys::Back, 0},
        {MAIKeys::Back, 0}, {MAIKeys::Down, MAIKeys::Back}, {MAIKeys::Down, 0}, {MAIKeys::Down, 0},
        {MAIKeys::Down, MAIKeys::Forward}};
    for (unsigned key : directions[r])
        if (key)
            MAIKeys::press(keys, key);
}

int attackChance(const Thought& t)
{
    const MPlayer& p = t.p;
    const int o = t.distance;
    int base = 100;
    if (isAttacking(p))
        base = p.moveContact == ContactHit ? (t.level * 350 + 4200) / 20 + 150 : 150;
    int bonus = 0;
    if (o < 30)
        bonus = t.level * 11 + 345;
    else if (o < 45)
        bonus = t.level * 8 + 225;
    else if (o < 60)
        bonus = t.level * 5 + 105;
    // The result is out of 1000 and may exceed it, which then always passes. Level 1 at distance
    // 200 while idle gives 100 * 7 = 700, plus 50, so 750, or 75 while being hit.
    const int x = (base + 50 * (o < 150) + 75 * (o < 100) + bonus) * (t.level + 6);
    const int chance = x + x / 14;
    return isHit(p) ? chance / 10 : chance;
}

void pressButtons(Thought& t)
{
    MPlayer& p = t.p;
    // Chance in 1000 of toggling just one button. It drops after a hit has landed, so that
    // commands and button pairs follow more often.
    int single = 750;
    if (isAttacking(p) && p.moveContact == ContactHit)
        single = (p.hitDef.attr & ThrowLikeAttr) ? 250 : 500;
    if (draw(1000) < single) {
        MAIKeys::toggle(p.cmdBuffer, unsigned(draw(6)) + MAIKeys::A);
        return;
    }
    aiStopMoving(&p);
    // The draw stands before the aiCheat test, so the generator advances the same way with
    // cheating on or off.
    const bool cheat = draw(1000) < t.level * 30 + 550 && g_system->aiCheat;
    if (cheat && p.commands && p.commands->labelCounter > 0)
        forceLabel(p, draw(p.commands->labelCounter));
    // Two buttons together now and then, through the delayed keys.
    const unsigned first = unsigned(draw(6)) + MAIKeys::A;
    const unsigned second = unsigned(draw(6)) + MAIKeys::A;
    const bool both = second != first && draw(8) == 0;
    MCommandBuffer& delayed = t.w.delayedKeys;
    delayed.insertKey(first);
    if (both)
        delayed.insertKey(second);
    // Both presses go in before either release, so that a pair is held together.
    delayed.insertKey(first | MAIKeys::Release);
    if (both)
        delayed.insertKey(second | MAIKeys::Release);
}

void attack(Thought& t)
{
    MPlayer& p = t.p;
    MCommandBuffer& keys = p.cmdBuffer;
    // Back is kept while an attack is near, since it also guards.
    if (!t.w.attackNear)
        MAIKeys::release(keys, MAIKeys::Back);
    // Ends the attack step on 42 of 100 draws, so not every tick brings new input.
    if (draw(100) > 57)
        return;
    if (t.distance > 125 && draw(1000) <= 61 && !keys.isHeld(MAIKeys::Forward)) {
        aiStopMoving(&p);
        if (draw(1000) < 150)
            MAIKeys::press(keys, MAIKeys::Up);
        if (draw(1000) <= 749)
            MAIKeys::press(keys, MAIKeys::Forward);
    }
    if (draw(1000) <= 61) {
        aiStopMoving(&p);
        pressDirection(keys, draw(19));
    }
    if (draw(1000) < attackChance(t))
        pressButtons(t);
}

void recoverInAir(Thought& t)
{
    const MPlayer& p = t.p;
    if (!isHit(p) || !p.fall)
        return;
    // Percent: 2 at least, 18 more within 20 of the ground and 8 more at slow vertical speed, so
    // 28 at most.
    const int chance = 2 + 18 * (p.pos.y > -20) + 8 * (p.vel.y > -1 && p.vel.y < 3);
    if (draw(100) >= chance)
        return;
    const bool xy = draw(100) > 49;
    MAIKeys::queueTap(t.w.delayedKeys, xy ? MAIKeys::X : MAIKeys::A);
    MAIKeys::queueTap(t.w.delayedKeys, xy ? MAIKeys::Y : MAIKeys::B);
}

// Act (10): defend or attack at random, by distance and level.
void act(Thought& t)
{
    MAIWork& w = t.w;
    MPlayer& p = t.p;
    if (t.level == ReactLevel) {
        handleEvent(w, &t.target, MAIEvent::BecameFree);
        setState(w, MAIWork::Idle);
        return;
    }
    // Back to Idle, so that a fresh move of the target is not met with random input.
    if (t.targetStarted) {
        setState(w, MAIWork::Idle);
        return;
    }
    const bool threatened = (w.attackNear && p.moveType == MoveIdle && p.ctrl) || isHit(p);
    // When the guard draw fails, a threatened player attacks instead.
    if (threatened && wantsToGuard(t))
        defend(t);
    else
        attack(t);
    recoverInAir(t);
}

void releaseForIdle(MPlayer& p, bool directionsOnly)
{
    const bool keepDown = p.ai.work.idlePosture == 1;
    // Relies on the key codes running without gaps from Up through Back to S.
    for (unsigned key = MAIKeys::Up; key <= (directionsOnly ? MAIKeys::Back : MAIKeys::S); ++key)
        if (key != MAIKeys::Down || !keepDown)
            MAIKeys::release(p.cmdBuffer, key);
}

// Idle (11): let go of what the last state held.
void idle(Thought& t)
{
    MAIWork& w = t.w;
    MPlayer& p = t.p;
    // Random input may have left any key down, so all are released once on entry.
    if (w.ticksInState == 0 && w.prevState == MAIWork::Act)
        releaseForIdle(p, false);
    if (w.idlePosture == 1)
        MAIKeys::press(p.cmdBuffer, MAIKeys::Down);
    // Perform and React leave only directions to release, and not while an attack is near, since
    // Back may still be guarding.
    if (w.ticksInState > 0 && (w.prevState == MAIWork::Perform || w.prevState == MAIWork::React) && !w.attackNear)
        releaseForIdle(p, true);
}

// One pass: trips and events first, then decisions, and last the step of whichever state results.
// A state chosen before the switch therefore runs in this same pass, while one set inside the
// switch needs another pass from aiThink.
void pass(Thought& t)
{
    MAIWork& w = t.w;
    if (w.state == MAIWork::Idle)
        planTrip(t);
    if (w.state == MAIWork::Travel)
        travel(t);
    scanEvents(t);
    if (w.state == MAIWork::Idle && t.level < ReactLevel)
        decideToAct(t);
    recognise(t);
    // React and Perform are left out, so a reaction or counter under way is not restarted.
    if (w.state == MAIWork::Idle || w.state == MAIWork::Travel || w.state == MAIWork::Act)
        watchThreat(t);
    switch (w.state) {
    case MAIWork::React: react(t); break;
    case MAIWork::Perform: perform(t); break;
    case MAIWork::Act: act(t); break;
    case MAIWork::Idle: idle(t); break;
    default: break;
    }
}

// End of tick (12): timers, and the events are spent.
void endTick(Thought& t)
{
    MAIWork& w = t.w;
    ++w.ticksInState;
    if (w.guardCooldown > 0)
        --w.guardCooldown;
    // Pauses and the opponent's hit pause are skipped, as in the recorder, so this count can be
    // compared with recorded durations.
    if (w.tracking && w.opponent && g_system->activePause == -1 && w.opponent->hitPauseTime == 0)
        ++w.opponentTicks;
    if (w.tracking || (w.opponent && isAttacking(*w.opponent)))
        w.ticksWithoutAttack = 0;
    else
        ++w.ticksWithoutAttack;
    // An event that no step has used is lost after one tick.
    w.eventCount = 0;
}

} // namespace

// Passes repeat within the tick until one ends in the state it began with. Without an enemy or
// game system endTick is skipped too, so timers and events stay as they are.
void MPlayer::aiThink()
{
    MPlayer* target = enemy;
    if (!target || !g_system)
        return;
    // The level is clamped to 1 to 9, so a difficulty of 0 plays as 1. Level and distance are
    // fixed here for all passes of the tick.
    Thought t{*this, *target, ai.work, std::max(1, std::min(int(ai.difficulty), ReactLevel)),
              int(std::fabs(pos.x - target->pos.x))};
    for (int i = 0; i < PassLimit; ++i) {
        const int before = t.w.state;
        pass(t);
        if (t.w.state == before)
            break;
    }
    endTick(t);
}

} // namespace Engine
