// Carrying out one controller: the dispatcher over the controller groups, and the controllers
// of state and control, variables, life and power, position and velocity, animation, sound,
// display, widths, assertions and the player's own hit state.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/states/controllerrecords.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/statecontroller.h"
#include "engine/support/saturated.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {

// Result of a state change, distinct from the 0 of the other controllers here. It must stay
// non-negative, because the dispatchers read a negative result as "not my type".
constexpr int StopsState = 5;
constexpr int ChannelMax = 31;
// The order matters: variableInRange treats every kind from KindSysVar upwards as a system
// variable.
enum VariableKind { KindVar = 0, KindFVar = 1, KindSysVar = 2, KindSysFVar = 3 };

// Game-wide and player assertions by group (0 game, 1 player).
void assertFlag(MPlayer& player, int number, int group)
{
    // A negative number marks an assertion slot that is not in use. Numbers beyond the array of
    // their group are dropped without a warning.
    if (number < 0)
        return;
    if (group != 0 && number < MPlayer::AssertCount)
        player.assertSpecial[number] = true;
    else if (group == 0 && g_system && number < 12)
        g_system->assertSpecial[number] = true;
}

bool inFlowScreens()
{
    // The test is a plain range, so it depends on the enumerators between Win and Continue staying
    // together.
    const int id = g_system ? int(g_system->loop.id) : 0;
    return id >= MCommonLoop::Win && id <= MCommonLoop::Continue;
}

int changeState(ControllerRun& run, bool self)
{
    MPlayer& p = run.player;
    // All three parameters are read before anything changes, so their expressions are evaluated in
    // the state being left.
    int value = run.i(0);
    const int anim = run.i(1);
    const int control = run.i(2);
    if (value < 0) {
        p.warningFmt(run.line(), "attempted change to negative state");
        value = 0;
    }
    if (self)
        p.resetRedirection();
    // Kept because the auto-turn test below asks about the state being left, while changeState may
    // set a new stateType.
    const int leavingType = p.stateType;
    p.changeState(value);
    MPlayer* enemy = run.hierarchy.enemy;
    // Only ChangeState turns the player automatically, and only when leaving state type 1 or 2.
    // The test must come before the control parameter is applied: p.ctrl here is what changeState
    // left, not what this controller asks for.
    if (!self && !p.isHelper && p.ctrl && (leavingType == 1 || leavingType == 2) && g_system
        && g_system->stageAutoTurn() && !inFlowScreens() && enemy && enemy->active)
        p.autoTurn(enemy);
    // -1 leaves control as it is; any other value sets or clears it.
    if (control != -1)
        p.ctrl = control != 0;
    int action = anim;
    // -1 keeps the animation that changeState left. Lower values warn and become action 0, so -5
    // plays action 0 while 200 plays action 200.
    if (action <= -2) {
        p.warningFmt(run.line(), "attempted change to negative anim");
        action = 0;
    }
    if (action >= 0)
        p.changeAnim(action, false);
    return StopsState;
}

// message is used as a format and must hold one %i for the index. It serves only var and fvar; the
// system kinds have their own text.
bool variableInRange(const MPlayer& p, const MLineInfo* line, int kind, int index, const char* message)
{
    const bool system = kind >= KindSysVar;
    const int count = system ? MPlayer::SysVarCount : kind == KindVar ? MPlayer::VarCount : MPlayer::FVarCount;
    if (index >= 0 && index < count)
        return true;
    p.warningFmt(line, system ? "set sysvar out of range(%i)" : message, index);
    return false;
}

// Integer sums wrap as the engine's do, without overflowing.
void writeVariable(MWatched<std::int32_t>& v, ControllerRun& run, bool add)
{
    // The addition is done in unsigned arithmetic: 2147483647 plus 1 becomes -2147483648 instead
    // of being undefined.
    const std::uint32_t value = std::uint32_t(run.i(0));
    v = std::int32_t(add ? std::uint32_t(int(v)) + value : value);
}

void writeVariable(MWatched<float>& v, ControllerRun& run, bool add)
{
    const float value = run.f(0);
    v = add ? float(v) + value : value;
}

} // namespace

void setVariable(ControllerRun& run, MPlayer& target, bool add)
{
    // The kind is a plain number stored in the slot, not an expression to execute. Index and value
    // are evaluated for run.player even when target is someone else, and the warning goes to
    // run.player too.
    const int kind = run.state.p[2].value.i;
    const int index = run.i(1);
    if (!variableInRange(run.player, run.line(), kind, index, "setvar out of range(%i)"))
        return;
    if (kind == KindVar || kind == KindSysVar)
        writeVariable(kind == KindVar ? target.var[index] : target.sysVar[index], run, add);
    else
        writeVariable(kind == KindFVar ? target.fvar[index] : target.sysFVar[index], run, add);
}

void setParentVariable(ControllerRun& run, MPlayer& parent, bool add)
{
    // The sys forms reach the parent's float variables too, as fvar does.
    const int kind = run.state.p[2].value.i;
    // Evaluated for the player running the controller, not for the parent, so triggers in the
    // expression describe the child.
    const int index = run.i(1);
    const int count = kind == KindVar ? MPlayer::VarCount : MPlayer::FVarCount;
    if (index < 0 || index >= count) {
        run.player.warningFmt(run.line(), "setvar out of range(%i)", index);
        return;
    }
    if (kind == KindVar)
        writeVariable(parent.var[index], run, add);
    else
        writeVariable(parent.fvar[index], run, add);
}

namespace {

void varRandom(ControllerRun& run)
{
    const int index = run.i(1);
    const int a = run.i(0);
    const int b = run.i(2);
    // Leaving here comes before the draw, so a bad index does not advance the random generator.
    if (index < 0 || index >= MPlayer::VarCount) {
        run.player.warningFmt(run.line(), "randomized var out of range (%i)", index);
        return;
    }
    // The bounds may come in either order. 64 bits are needed because the full int range holds
    // 4294967296 values. With bounds 5 and 2 and a draw of 10, the result is 2 + 10 % 4 = 4.
    // Without a game system the draw is 0 and the lower bound is stored.
    const std::int64_t low = std::min(a, b);
    const std::int64_t high = std::max(a, b);
    const std::int64_t draw = g_system ? g_system->rng.next() : 0;
    run.player.var[index] = std::int32_t(low + draw % (high - low + 1));
}

void varRangeSet(ControllerRun& run)
{
    const bool floats = run.i(3) != 0;
    const int first = run.i(0);
    const int last = run.i(1);
    // Both ends are inclusive and last must be greater than first, so 3-4 is accepted and 3-3 is
    // refused. A refused range writes nothing.
    if (last <= first || first < 0 || last >= (floats ? MPlayer::FVarCount : MPlayer::VarCount)) {
        run.player.warningFmt(run.line(), "set illegal var range (%i-%i)", first, last);
        return;
    }
    if (floats) {
        // Evaluated once before the loop, so the whole range gets the same value even if the
        // expression is random or reads one of the variables being written.
        const float value = run.f(2);
        for (int i = first; i <= last; ++i)
            run.player.fvar[i] = value;
        return;
    }
    const int value = run.i(2);
    for (int i = first; i <= last; ++i)
        run.player.var[i] = value;
}

// PosSet, PosAdd, VelSet, VelAdd, VelMul: the given axes of p3 to p5.
void moveAxes(ControllerRun& run)
{
    MPlayer& p = run.player;
    const int type = run.state.type;
    const bool isPosition = type == CtrlPosSet || type == CtrlPosAdd;
    MVector3D& target = isPosition ? p.pos : p.vel;
    double* axes[] = {&target.x, &target.y, &target.z};
    for (int axis = 0; axis < 3; ++axis) {
        // The first three slots hold plain flags telling which axes were given. An absent axis
        // keeps its value and its expression is not evaluated.
        if (run.state.p[axis].value.i == 0)
            continue;
        const float value = run.f(3 + axis);
        double& field = *axes[axis];
        // A multiplier is a pure ratio, so neither the facing nor the coordinate scale applies to
        // it.
        if (type == CtrlVelMul) {
            field *= value;
            continue;
        }
        // On x, everything but PosSet is relative to the facing: VelSet x = 4 with facing -1
        // stores -4 at a scale of 1. PosSet x and the other two axes ignore the facing.
        const double length = axis == 0 && type != CtrlPosSet ? p.localToScreen(p.facing * value)
                                                                : p.localToScreen(value);
        // PosSet x counts from the screen origin, which is added after scaling because it is not
        // multiplied by the player's scale.
        if (type == CtrlPosSet)
            field = length + (axis == 0 && g_system ? g_system->screenOriginX() : 0.0);
        else if (type == CtrlPosAdd || type == CtrlVelAdd)
            field += length;
        else
            field = length;
    }
}

int stateAndControl(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlNull:
        return 0;
    case CtrlChangeState:
        return changeState(run, false);
    case CtrlSelfState:
        return changeState(run, true);
    case CtrlTurn:
        // Cleared first, so that turn() runs with the lock off.
        p.turnLock = false;
        p.turn();
        return 0;
    case CtrlCtrlSet:
        p.ctrl = run.i(0) != 0;
        return 0;
    case CtrlStateTypeSet:
        // The three types are stored constants, and -1 leaves the matching field unchanged.
        if (run.state.p[0].value.i != -1)
            p.stateType = run.state.p[0].value.i;
        if (run.state.p[1].value.i != -1)
            p.moveType = run.state.p[1].value.i;
        if (run.state.p[2].value.i != -1)
            p.physics = run.state.p[2].value.i;
        return 0;
    case CtrlVarSet:
    case CtrlVarAdd:
        setVariable(run, p, run.state.type == CtrlVarAdd);
        return 0;
    case CtrlVarRandom:
        varRandom(run);
        return 0;
    case CtrlVarRangeSet:
        varRangeSet(run);
        return 0;
    case CtrlLifeSet:
        p.setLife(run.i(0));
        return 0;
    case CtrlLifeAdd:
        p.addLife(run.i(0), run.i(1) != 0, run.i(2) != 0);
        return 0;
    case CtrlPowerSet:
        // Power is changed on the leader of the hierarchy, while the amount is evaluated for the
        // player running the controller.
        run.hierarchy.leader->setPower(run.i(0));
        return 0;
    case CtrlPowerAdd:
        run.hierarchy.leader->addPower(run.i(0));
        return 0;
    default:
        return -1;
    }
}

} // namespace

namespace {

int motion(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlPosSet:
    case CtrlPosAdd:
    case CtrlVelSet:
    case CtrlVelAdd:
    case CtrlVelMul:
        moveAxes(run);
        return 0;
    case CtrlPosFreeze:
        p.posFreezeTime = run.i(0) != 0 ? 1 : 0;
        return 0;
    case CtrlGravity:
        // Added to the present velocity, so running the controller twice accelerates twice. The
        // constant is scaled to the units of vel first.
        p.vel.y += p.constants.yaccel * p.localScale();
        return 0;
    case CtrlOffset:
        // The flags in slots 0 and 1 belong to the values in slots 3 and 4. The offset is scaled
        // but not mirrored by the facing.
        if (run.state.p[0].value.i)
            p.offset.x = p.localToScreen(run.f(3));
        if (run.state.p[1].value.i)
            p.offset.y = p.localToScreen(run.f(4));
        return 0;
    case CtrlWidth:
        p.edgeFront = run.i(0);
        p.edgeBack = run.i(1);
        p.playerFront = run.i(2);
        p.playerBack = run.i(3);
        return 0;
    case CtrlScreenBound:
        p.constrainOnScreen = run.i(0) != 0;
        p.cameraFollowX = run.i(1) != 0;
        p.cameraFollowY = run.i(2) != 0;
        return 0;
    case CtrlSprPriority:
        p.sprPriority = run.i(0);
        return 0;
    case CtrlPlayerPush:
        p.pushChecking = run.i(0) != 0;
        return 0;
    default:
        return -1;
    }
}

void changeAnimation(ControllerRun& run, bool fromOwner)
{
    MPlayer& p = run.player;
    // This only warns; the animation is still changed with fromOwner set.
    if (fromOwner && p.stateOwner.isOwn())
        p.warningFmt(run.line(), "used Anim2 outside of custom state");
    int action = run.i(0);
    int element = run.i(1);
    if (action < 0) {
        p.warningFmt(run.line(), "attempted change to negative anim");
        action = 0;
    }
    if (element < 0) {
        p.warningFmt(run.line(), "changed to negative animelem");
        element = 0;
    }
    p.changeAnim(action, fromOwner);
    // Element 0 means that none was asked for. After a failed change invalidAnim is set, and
    // animState must not be asked for an element.
    if (element == 0 || p.invalidAnim)
        return;
    // Elements count from 1 in the parameter and from 0 in the call, so element 3 is passed as 2.
    if (!p.animState->changeElement(element - 1)) {
        p.invalidAnim = true;
        p.warningFmt(run.line(), "Changed to invalid animelem %i within action %i", element, action);
    }
}

int soundItem(const MPlayer& p, int channel)
{
    const int slotCount = g_system && g_system->playerList ? g_system->playerList->slotCount : 4;
    // Gives each pair of channel and player slot its own number, provided that p.slot is below
    // slotCount. With 4 slots, channel 2 of slot 1 is 1000 + 2 * 4 + 1 = 1009. Channel -1 has no
    // number of its own and stays -1 for every player.
    return channel == -1 ? -1 : 1000 + channel * slotCount + p.slot;
}

float panning(const MPlayer& p, bool absolute, int pan)
{
    // The pan is measured from the screen centre when absolute, else from the player, and is
    // mirrored by the facing in both cases. A player at x 100 facing -1 with a pan of 30 gets 70
    // at a scale of 1. The cast drops the fraction.
    const double base = absolute ? (g_system ? g_system->gameCoord.centerX : 0.0) : p.pos.x;
    return float(int(base + p.localToScreen(float(p.facing * pan))));
}

bool channelInRange(int channel)
{
    return channel >= -1 && channel <= ChannelMax;
}

void playSound(ControllerRun& run)
{
    MPlayer& p = run.player;
    const auto& sound = run.record<MPlaySndController>();
    // With sound off or muted the controller ends before any parameter is evaluated, so no
    // parameter warnings appear either.
    if (!g_system || !g_system->soundOn || g_system->soundMuted)
        return;
    MSounds* sounds = sound.commonSoundFile ? (g_system->fightScreen ? g_system->fightScreen->commonSounds : nullptr)
                                            : p.charData ? p.charData->sounds.get() : nullptr;
    if (!sounds)
        return;
    int channel = run.i(sound.channel);
    // A bad channel does not cancel the sound; it is played on -1 instead.
    if (!channelInRange(channel)) {
        p.warningFmt(run.line(), "Illegal playsnd channel.");
        channel = -1;
    }
    const int item = soundItem(p, channel);
    // A low-priority sound gives way to one already playing on the same channel of this player.
    // Channel -1 names no particular channel, so the test is skipped for it.
    if (run.i(sound.lowPriority) != 0 && channel != -1 && MSoundSystem::isPlaying(item))
        return;
    int group = run.i(sound.group);
    int number = run.i(sound.item);
    // -1 is passed on without a warning, and anything lower is brought back to it.
    if (group <= -2) {
        p.warningFmt(run.line(), "Illegal playsnd groupno.");
        group = -1;
    }
    if (number <= -2) {
        p.warningFmt(run.line(), "Illegal playsnd sndno.");
        number = -1;
    }
    if (run.f(sound.freqMul) <= 0.0f)
        p.warningFmt(run.line(), "Non-positive freqmul.");
    double volume = run.f(sound.volumeScale);
    // The character's own sounds are scaled by its volume percentage: 200 at 50 percent becomes
    // 100. Common sounds keep the volume as given.
    if (!sound.commonSoundFile && p.charData)
        volume = volume * p.charData->volumeScale / 100.0;
    const float pan = panning(p, sound.absolutePan, run.i(sound.pan));
    MSoundSystem::play(item, sounds, group, number, float(volume), pan, run.i(sound.loop) != 0);
}

int animationAndSound(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlChangeAnim:
    case CtrlChangeAnim2:
        changeAnimation(run, run.state.type == CtrlChangeAnim2);
        return 0;
    case CtrlPlaySnd:
        playSound(run);
        return 0;
    case CtrlStopSnd: {
        const int channel = run.i(0);
        // -1 passes this check and is handed on as item -1.
        if (!channelInRange(channel))
            p.warningFmt(run.line(), "stopped illegal channel number %i", channel);
        else
            MSoundSystem::stopItem(soundItem(p, channel));
        return 0;
    }
    case CtrlSndPan: {
        const int channel = run.i(0);
        if (!channelInRange(channel))
            p.warningFmt(run.line(), "attemted to pan illegal channel number %i", channel);
        else
            MSoundSystem::setItemPanning(soundItem(p, channel), panning(p, run.i(2) != 0, run.i(1)));
        return 0;
    }
    default:
        return -1;
    }
}

// Must be applied before the cast to unsigned short, which would turn -1 into 65535.
int clampAlpha(int alpha)
{
    return std::min(std::max(alpha, 0), 256);
}

int display(ControllerRun& run)
{
    MPlayer& p = run.player;
    MRenderPacket& packet = p.drawPacket;
    switch (run.state.type) {
    case CtrlAngleDraw: {
        const float angle = run.f(3);
        // An angle that was not given keeps the one built up by AngleSet, AngleAdd and AngleMul.
        // Those three only store the angle; the flags set below are what AngleDraw adds.
        if (isGiven(angle))
            packet.angleZ = angle;
        // The scales multiply what the packet already holds, so two AngleDraw controllers with 2
        // and 3 on the same packet give a factor of 6.
        packet.scaleX *= run.f(4);
        packet.scaleY *= run.f(5);
        packet.flags |= MRenderPacket::InnerScale | MRenderPacket::Angles;
        return 0;
    }
    case CtrlAngleSet:
        packet.angleZ = run.f(3);
        return 0;
    case CtrlAngleAdd:
        packet.angleZ += run.f(3);
        return 0;
    case CtrlAngleMul:
        packet.angleZ *= run.f(3);
        return 0;
    case CtrlTrans:
        packet.setBlend(run.state.p[0].value.i, static_cast<unsigned short>(clampAlpha(run.i(1))),
                        static_cast<unsigned short>(clampAlpha(run.i(2))));
        return 0;
    case CtrlAssertSpecial:
        // Up to three assertions: slot n holds the number and slot n + 3 its group, both as stored
        // constants.
        for (int flag = 0; flag < 3; ++flag)
            assertFlag(p, run.state.p[flag].value.i, run.state.p[3 + flag].value.i);
        return 0;
    default:
        return -1;
    }
}

int overrideValue(ControllerRun& run, int slot, int floor, int replacement, const char* message)
{
    const int value = run.i(slot);
    // The floor itself is refused, unlike in RecordReader::atLeast. With a floor of -2, -1 is
    // accepted and -2 is replaced.
    if (value > floor)
        return value;
    run.player.warningFmt(run.line(), "%s", message);
    return replacement;
}

void hitOverride(ControllerRun& run)
{
    MPlayer& p = run.player;
    int slot = run.i(0);
    // An illegal slot is not skipped: slot 0 is overwritten with the new override.
    if (slot < 0 || slot >= MPlayer::HitOverrideCount) {
        p.warningFmt(run.line(), "illegal override slot: 0 assumed");
        slot = 0;
    }
    MHitOverride& entry = p.hitOverride[slot];
    entry.active = true;
    entry.attr = std::uint32_t(run.state.p[1].value.i);
    entry.stateNo = overrideValue(run, 2, -2, -1, "Illegal hitoverride stateno.");
    entry.time = overrideValue(run, 3, -2, 1, "Illegal hitoverride time.");
    entry.forceAir = run.i(4) != 0;
}

int ownHitState(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlHitBy:
    case CtrlNotHitBy: {
        // HitBy and NotHitBy share this path and the two slots, so whichever runs last on a slot
        // replaces the other. The type is not looked at here; what sets them apart must already be
        // in the stored parameters.
        MHitBySlot& slot = p.hitBy[run.state.p[2].value.i != 0 ? 1 : 0];
        slot.attr = std::uint32_t(run.state.p[0].value.i);
        slot.time = run.i(1);
        slot.listedBoth = run.state.p[3].value.i != 0;
        return 0;
    }
    case CtrlAttackDist:
        p.hitDef.guardDist = run.i(0);
        return 0;
    case CtrlHitFallSet: {
        // -1 leaves the fall flag alone. The velocities use another marker for "not given", since
        // -1 is a usable speed.
        const int value = run.i(0);
        if (value != -1)
            p.fall = value != 0;
        const float x = run.f(3);
        const float y = run.f(4);
        if (isGiven(x))
            p.fallVel[0] = x;
        if (isGiven(y))
            p.fallVel[1] = y;
        return 0;
    }
    case CtrlHitVelSet:
        // Each axis is taken only on request, as the sum of the hit velocity and its addition; the
        // other axis keeps its speed.
        if (run.i(0) != 0)
            p.vel.x = p.hitVelAdd[0] + p.hitVel[0];
        if (run.i(1) != 0)
            p.vel.y = p.hitVelAdd[1] + p.hitVel[1];
        return 0;
    case CtrlHitFallDamage:
        // The damage is cleared after it is applied, so running the controller again takes no more
        // life until a new value is stored.
        p.setLife(saturatedDifference(p.life, p.hitFallDamage));
        p.hitFallDamage = 0;
        return 0;
    case CtrlHitFallVel:
        // fallVel may still hold the marker of an absent value, which would put a NaN into the
        // velocity. Only x is turned by the facing.
        if (isGiven(p.fallVel[0]))
            p.vel.x = p.fallVel[0] * p.facing;
        if (isGiven(p.fallVel[1]))
            p.vel.y = p.fallVel[1];
        return 0;
    case CtrlHitAdd: {
        const int hits = run.i(0);
        // The same amount goes to all the counters and then to the team's combo count.
        for (std::int32_t& counter : p.hitCounters)
            counter += hits;
        if (g_system)
            g_system->updateComboCounter(p.team, hits);
        return 0;
    }
    case CtrlAttackMulSet:
        // The attack constant is a percentage: a value of 1.5 with attack 120 gives 1.8.
        p.attackMultiplier = run.f(3) * float(p.constants.attack) / 100.0f;
        return 0;
    case CtrlDefenceMulSet:
        // Defence divides, so a higher constant gives a smaller multiplier: a value of 1 with
        // defence 80 gives 1.25, with 200 it gives 0.5.
        p.defenceMultiplier = run.f(3) * 100.0f / float(p.constants.defence);
        return 0;
    case CtrlHitOverride:
        hitOverride(run);
        return 0;
    case CtrlMoveHitReset:
        p.moveContact = 0;
        return 0;
    default:
        return -1;
    }
}

} // namespace

// Asks the groups in turn until one gives a non-negative result. A group must return -1 for a
// foreign type before it evaluates or changes anything, since the next group is then asked about
// the same controller.
int executeStateAndMotionController(ControllerRun& run)
{
    for (int (*group)(ControllerRun&) : {stateAndControl, motion, animationAndSound, display, ownHitState}) {
        const int result = group(run);
        if (result >= 0)
            return result;
    }
    return -1;
}

int MPlayer::executeStateController(const MState* controller, const PlayerHierarchy& hierarchy)
{
    ControllerRun run(*this, *controller, hierarchy);
    for (int (*group)(ControllerRun&) :
         {executeStateAndMotionController, executeHitController, executeTargetController, executeEffectController,
          executeExplodController, executeAfterImageController, executeProjectileController}) {
        const int result = group(run);
        // 0 counts as handled. A test for non-zero would send finished controllers on to the later
        // groups and end in the fatal error.
        if (result >= 0)
            return result;
    }
    // Reached when no group knows the type. No return follows, so the function relies on
    // fatalError not coming back.
    MGameSystem::fatalError("PlayerSCtrl not recognised\n");
}

} // namespace Engine
