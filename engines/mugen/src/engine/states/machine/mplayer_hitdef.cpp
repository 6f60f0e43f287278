// Turning the larger controllers' records into live game data: the player's HitDef, screen
// shakes, pauses and palette effects, and the controllers that run them.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/platform/msoundsystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/states/effectrecords.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/mhitdefcontroller.h"
#include "engine/states/statecontroller.h"
#include "engine/states/triggertables.h"

namespace Engine {

namespace {

// The values are also indices into the game's pauseRecords, so they can't be renumbered freely.
enum PauseKind { PausePause = 0, PauseSuper = 1 };

// One template serves both shake types, the one in a HitDef and the one of the running game, so
// that both follow the same rules for frequency and phase.
template <typename Shake>
void fillShake(MPlayer& player, Shake& shake, const MEnvShakeController& record, const MLineInfo* line)
{
    const RecordReader read(player, line);
    shake.elapsed = 0;
    shake.time = read.i(record.time);
    shake.dir = read.i(record.dir);
    float freq = read.f(record.freq);
    // Zero is replaced by a tiny frequency without a warning. A negative one is reported and its
    // sign dropped, so -60 becomes 60.
    if (freq == 0.0f) {
        freq = 0.001f;
    } else if (freq < 0.0f) {
        read.warn("negative freq for EnvShake");
        freq = -freq;
    }
    shake.freq = freq;
    shake.ampl = player.localToScreen(read.f(record.ampl));
    const float phase = read.f(record.phase);
    // The default phase depends on the corrected frequency: with no phase given, -120 has become
    // 120 and so yields 90. A given phase is kept at any frequency.
    shake.phase = record.phaseNotGiven && freq >= 90.0f ? 90.0f : phase;
}

// The caller supplies both messages so that a warning tells hit sounds from guard sounds. Group -1
// is accepted, while the sound number has to be zero or more.
MHitSound hitSound(const RecordReader& read, const MInstructionScope* values, bool common, const char* groupMessage,
                   const char* numberMessage)
{
    MHitSound sound;
    sound.group = read.atLeast(values[0], -1, -1, groupMessage);
    sound.number = read.notNegative(values[1], numberMessage);
    sound.common = common;
    return sound;
}

// The ids and the values that say what the hit does to both players.
void fillIdentity(MHitDef& h, const MHitDefController& r, const RecordReader& read)
{
    h.affectTeam = r.affectTeam;
    h.attr = r.attr;
    h.id = read.notNegative(r.id, "assigned negative hitID");
    h.chainId = read.atLeast(r.chainId, -1, -1, "specified negative chainID");
    h.noChainId[0] = read.atLeast(r.noChainId[0], -1, -1, "specified negative nochainID");
    h.noChainId[1] = read.atLeast(r.noChainId[1], -1, -1, "specified negative nochainID2");
    // A chain id that is also forbidden contradicts itself, so all three are cleared. With chainId
    // 5 and noChainId 7 and 5, the harmless 7 is dropped as well.
    if (h.chainId != -1 && (h.chainId == h.noChainId[0] || h.chainId == h.noChainId[1]))
        h.chainId = h.noChainId[0] = h.noChainId[1] = -1;
    h.kill = read.i(r.kill) != 0;
    h.guardKill = read.i(r.guardKill) != 0;
    h.fallKill = read.i(r.fallKill) != 0;
    h.hitOnce = read.i(r.hitOnce) != 0;
    // For the HitDef controllers this value does not last: hitDefController puts the earlier
    // juggle points back.
    h.juggle = read.atLeast(r.airJuggle, -1, -1, "illegal juggle points");
    // The damage is stored as written. hitDefController scales it later, so scaling it here too
    // would count twice.
    h.damage = read.i(r.damage[0]);
    h.guardDamage = read.i(r.damage[1]);
    h.getPower = read.i(r.getPower[0]);
    h.guardGetPower = read.i(r.getPower[1]);
    h.givePower = read.i(r.givePower[0]);
    h.guardGivePower = read.i(r.givePower[1]);
    h.numHits = read.i(r.numHits);
    h.guardFlag = r.guardFlag;
    // The fall parameter is not a field of its own; it adds one bit to the hit flags of the
    // record.
    h.hitFlag = r.hitFlag | (read.i(r.fall) != 0 ? int(MHitDef::FallFlag) : 0);
    h.priority = read.notNegative(r.priority, "specified negative hit priority");
    h.priorityType = r.priorityType;
    h.reversalAttr = r.reversalAttr;
}

void fillPausesAndSounds(MPlayer& player, MHitDef& h, const MHitDefController& r, const RecordReader& read)
{
    // Characters older than Version10 get one tick less for two of the times, the attacker's pause
    // and the guard shake. A pause of 12 becomes 11, and 0 stays 0 so that it can't turn negative.
    const bool old = player.charData && player.charData->version < Version10;
    int pause = read.notNegative(r.pauseTime[0], "specified negative pausetime");
    // A record with a reversal attribute keeps its full pause even for an old character.
    if (old && r.reversalAttr == 0 && pause > 0)
        --pause;
    h.pauseTime = pause;
    h.shakeTime = read.notNegative(r.pauseTime[1], "specified negative p2shaketime");
    h.guardPauseTime = read.notNegative(r.guardPauseTime[0], "negative guard.p1pausetime");
    int guardShake = read.notNegative(r.guardPauseTime[1], "negative guard.p2shaketime");
    if (old && guardShake > 0)
        --guardShake;
    h.guardShakeTime = guardShake;
    h.hitSound = hitSound(read, r.hitSound, r.hitSoundCommon, "specified illegal sound group",
                          "specified illegal sound no");
    h.guardSound = hitSound(read, r.guardSound, r.guardSoundCommon, "specified illegal gsound group",
                            "specified illegal gsound no");
    // The limit here is -2 and not -1, so both -1 and -2 remain usable as special spark numbers.
    h.sparkNo = read.atLeast(r.sparkNo, -2, -2, "illegal spark no");
    h.sparkNoOwn = r.sparkNoOwn;
    h.guardSparkNo = read.atLeast(r.guardSparkNo, -2, -2, "illegal gspark no");
    h.guardSparkNoOwn = r.guardSparkNoOwn;
    h.sparkFacing = read.i(r.sparkFacing);
    h.sparkXY[0] = read.i(r.sparkXY[0]);
    h.sparkXY[1] = read.i(r.sparkXY[1]);
}

void fillStatesAndFacing(MPlayer& player, MHitDef& h, const MHitDefController& r, const RecordReader& read)
{
    h.p1StateNo = read.atLeast(r.p1StateNo, -1, -1, "specified negative p1stateno");
    h.p2StateNo = read.atLeast(r.p2StateNo, -1, -1, "specified negative p2stateno");
    h.p2GetP1State = read.i(r.p2GetP1State) != 0;
    // The state data is set only when the other player is to use this player's states. Otherwise
    // the earlier value stays, so p2GetP1State has to be tested before it is used.
    if (h.p2GetP1State)
        h.p2StateData.set(&player);
    h.p2BindTime = read.atLeast(r.p2BindTime, -1, -1, "specified illegal p2bindtime");
    h.p1SprPriority = read.i(r.p1SprPriority);
    h.p2SprPriority = read.i(r.p2SprPriority);
    h.p1Facing = read.i(r.p1Facing);
    h.p1GetP2Facing = read.i(r.p1GetP2Facing);
    const int p2Facing = read.i(r.p2Facing);
    if (p2Facing < -1 || p2Facing > 1)
        read.warn("Illegal p2facing parameter");
    // Only -1, 0 and 1 are kept. Anything else is warned about and becomes 0, so 2 does not count
    // as 1.
    h.p2Facing = p2Facing < -1 || p2Facing > 1 ? 0 : p2Facing;
    for (int axis = 0; axis < 2; ++axis) {
        h.snapMin[axis] = read.i(r.minDist[axis]);
        h.snapMax[axis] = read.i(r.maxDist[axis]);
    }
}

void readPair(const RecordReader& read, const MInstructionScope* scopes, float* out)
{
    out[0] = read.f(scopes[0]);
    out[1] = read.f(scopes[1]);
}

// How the one hit moves on the ground, in the air, when down and when guarding.
void fillMotion(MHitDef& h, const MHitDefController& r, const RecordReader& read)
{
    h.animType = r.animType;
    h.airAnimType = r.airAnimType;
    h.fallAnimType = r.fallAnimType;
    h.forceNoFall = read.i(r.forceNoFall) != 0;
    h.fallDamage = read.i(r.fallDamage);
    h.fallVelocity[0] = read.f(r.fallXVelocity);
    h.fallVelocity[1] = read.f(r.fallYVelocity);
    h.fallRecover = read.i(r.fallRecover) != 0;
    // Unlike the neighbouring calls, this one passes a replacement that differs from its limit: 4
    // against a limit of 0.
    h.fallRecoverTime = read.atLeast(r.fallRecoverTime, 0, 4, "specified negative recovertime");
    h.groundType = r.groundType;
    h.groundHitTime = read.notNegative(r.groundHitTime, "negative ground.p2hittime");
    h.groundSlideTime = read.notNegative(r.groundSlideTime, "negative ground.p2slidetime");
    readPair(read, r.groundVelocity, h.groundVelocity);
    h.groundCornerPush = read.f(r.groundCornerPush);
    h.forceStand = read.i(r.forceStand) != 0;
    h.airType = r.airType;
    h.airHitTime = read.notNegative(r.airHitTime, "negative air.p2hittime");
    // The parameter is evaluated as an integer and then stored as a float, so a fraction in it is
    // lost.
    h.airFall = float(read.i(r.airFall));
    readPair(read, r.airVelocity, h.airVelocity);
    h.airCornerPush = read.f(r.airCornerPush);
    h.downBounce = read.i(r.downBounce) != 0;
    h.downHitTime = read.notNegative(r.downHitTime, "negative down.p2hittime");
    readPair(read, r.downVelocity, h.downVelocity);
    h.downCornerPush = read.f(r.downCornerPush);
    h.guardVelocity = read.f(r.guardVelocity);
    h.guardHitTime = read.notNegative(r.guardHitTime, "negative guard.p2hittime");
    h.guardSlideTime = read.notNegative(r.guardSlideTime, "negative guard.p2slidetime");
    h.guardCtrlTime = read.notNegative(r.guardCtrlTime, "negative guard.p2ctrltime");
    h.guardDist = read.i(r.guardDist);
    h.guardCornerPush = read.f(r.guardCornerPush);
    readPair(read, r.airGuardVelocity, h.airGuardVelocity);
    h.airGuardCtrlTime = read.notNegative(r.airGuardCtrlTime, "negative airguard.p2ctrltime");
    h.airGuardCornerPush = read.f(r.airGuardCornerPush);
    h.yAccel = read.f(r.yAccel);
}

} // namespace

// Fills the whole hit from the record, with all expressions evaluated for this player. It does not
// activate the hit, scale its damage or give it a serial; hitDefController does that afterwards,
// so other callers have to handle it themselves.
void MPlayer::executeHitDef(MHitDef& hitDef, const MHitDefController* record, const MLineInfo* line)
{
    const RecordReader read(*this, line);
    fillIdentity(hitDef, *record, read);
    fillPausesAndSounds(*this, hitDef, *record, read);
    fillStatesAndFacing(*this, hitDef, *record, read);
    fillMotion(hitDef, *record, read);
    executeEnvShake(hitDef.fallEnvShake, &record->fallShake, line);
    executePalFX(hitDef.palFX, &record->palFX, line);
    executeEnvShake(hitDef.envShake, &record->hitShake, line);
}

void MPlayer::executeEnvShake(MDebugEnvShake& shake, const MEnvShakeController* record, const MLineInfo* line)
{
    fillShake(*this, shake, *record, line);
}

void MPlayer::executeEnvShake(MEnvShake& shake, const MEnvShakeController* record, const MLineInfo* line)
{
    fillShake(*this, shake, *record, line);
}

// Fills the shared record of one kind of pause and this player's own move time. It returns before
// evaluating anything when there is no game. A later pause of the same kind overwrites these
// fields.
void MPlayer::executePause(int kind, const char* name, const MPauseController* record, const MLineInfo* line)
{
    if (!g_system)
        return;
    const RecordReader read(*this, line);
    MPauseRecord& pause = g_system->pauseRecords[kind];
    int time = read.i(record->time);
    if (time < 0) {
        warningFmt(line, "set illegal %stime", name);
        time = 0;
    }
    pause.time = time;
    int moveTime = read.i(record->moveTime);
    // The player can't move for longer than the pause lasts. An illegal value becomes 0 and is not
    // cut to the limit: with time 30, a move time of 40 gives 0.
    if (moveTime < 0 || moveTime > time) {
        read.warn("set illegal pausemovetime");
        moveTime = 0;
    }
    (kind == PausePause ? pauseMoveTime : superPauseMoveTime) = moveTime;
    pause.pauseBG = read.i(record->pauseBG) != 0;
    int endTime = read.i(record->endCmdBufTime);
    // This follows the same rule as the move time, so it also depends on time having been
    // corrected first.
    if (endTime < 0 || endTime > time) {
        read.warn("set illegal endcmdbuftime");
        endTime = 0;
    }
    pause.endCmdBufferTime = endTime;
}

// Starts the effect again from tick 0 with the record's values. It serves a HitDef's stored
// effect, the player's running one and the game-wide ones alike, so it must not assume who owns
// the effect.
void MPlayer::executePalFX(MPalFX& effect, const MPalFXController* record, const MLineInfo* line)
{
    const RecordReader read(*this, line);
    effect.ticks = 0;
    effect.time = read.notNegative(record->time, "invalid PalFX time");
    effect.color = read.i(record->color);
    // The cast lets one test catch both ends, since -1 becomes a very large unsigned number. The
    // value is only reported and stays as read.
    if (unsigned(effect.color) > 256)
        read.warn("invalid PalFX color value");
    // These arrays let one loop fill the separate red, green and blue fields: index 0 is red, 1
    // green and 2 blue, as in the record.
    std::int32_t* adds[] = {&effect.addR, &effect.addG, &effect.addB};
    std::int32_t* muls[] = {&effect.mulR, &effect.mulG, &effect.mulB};
    std::int32_t* sines[] = {&effect.sinAddR, &effect.sinAddG, &effect.sinAddB};
    // Collected over the three channels so that several negative factors give a single warning.
    bool negativeMul = false;
    for (int c = 0; c < 3; ++c) {
        *adds[c] = read.i(record->add[c]);
        *muls[c] = read.i(record->mul[c]);
        negativeMul = negativeMul || *muls[c] < 0;
        *sines[c] = read.i(record->sinAdd[c]);
    }
    if (negativeMul)
        read.warn("invalid PalFX mul value");
    effect.sinPeriod = read.i(record->sinAddPeriod);
    effect.invertAll = read.i(record->invertAll) != 0;
    effect.resetPending = false;
}

namespace {

// Wraps executeHitDef for the player's own hit. The values that must survive are saved first, and
// activation, damage scaling and the serial follow.
void hitDefController(ControllerRun& run, bool reversal)
{
    MPlayer& p = run.player;
    MHitDef& hitDef = p.hitDef;
    // Both are saved because executeHitDef overwrites them. The juggle points are always put back,
    // the guard distance only in one case.
    const int juggle = hitDef.juggle;
    const int guardDist = hitDef.guardDist;
    p.executeHitDef(hitDef, &run.record<MHitDefController>(), run.line());
    hitDef.active = true;
    if (reversal)
        hitDef.hitOnceDone = false;
    hitDef.juggle = juggle;
    hitDef.damage = p.calculateDamage(hitDef.damage);
    hitDef.guardDamage = p.calculateDamage(hitDef.guardDamage);
    // -1 means that the record gives no distance. If the hit had 160 before, it keeps 160.
    if (hitDef.guardDist == -1)
        hitDef.guardDist = guardDist;
    // Each activation takes a fresh number and advances the shared counter, so two activations of
    // the same hit can be told apart. Without a game it is 0.
    hitDef.activationId = g_system ? g_system->hitDefSerial++ : 0;
}

// A SuperPause makes every target that is not guarding take less damage.
void divideTargetDefence(MPlayer& p, float divisor)
{
    // Divides in place, so calls add up: two calls with 1.5 turn 1.0 into about 0.44 unless the
    // value is reset between them. The divisor must not be zero, which superPause sees to by
    // replacing a 0 with the game's default.
    for (int index = 0; index < int(p.targets->capacity()); ++index) {
        MTarget* target = p.targets->itemAt(index);
        if (target && !target->player->guarding)
            target->player->defenceMultiplier = target->player->defenceMultiplier / divisor;
    }
}

// Needs a running game, which superPause has checked. Common sounds come from the fight screen at
// volume 100, others from the character at its own volume scale. Either source may be missing, and
// then play() receives null.
void playSuperPauseSound(MPlayer& p, const MSuperPauseController& record, const RecordReader& read)
{
    const bool common = record.soundCommonFile;
    MSounds* sounds = common ? (g_system->fightScreen ? g_system->fightScreen->commonSounds : nullptr)
                             : p.charData ? p.charData->sounds.get() : nullptr;
    const double volume = common || !p.charData ? 100.0 : p.charData->volumeScale;
    MSoundSystem::play(sounds, read.i(record.sound[0]), read.i(record.sound[1]), float(volume), float(p.pos.x), false);
}

// The spark's place from the player, its offset in the player's units against the draw offset.
MVector3D sparkPlace(const MPlayer& p, float x, float y)
{
    MVector3D place;
    // At position 100, facing -1, with x 30 and draw offset 5 at scale 1, the spark is at 100 -
    // (30 - 5) = 75. The draw offset is taken off before the facing is applied, so it is mirrored
    // too.
    place.x = p.pos.x + p.facing * (p.localToScreen(x) - p.offset.x);
    place.y = p.pos.y + p.localToScreen(y) - p.offset.y;
    place.z = p.pos.z;
    return place;
}

// Runs the common pause first, because the checks and times below use the pause time it has
// corrected. Only then come the darkening, the spark, the targets' defence, the power and the
// sound.
void superPause(ControllerRun& run)
{
    MPlayer& p = run.player;
    if (!g_system)
        return;
    const auto& record = run.record<MSuperPauseController>();
    const RecordReader read(p, run.line());
    p.executePause(PauseSuper, "supermove", &record.pause, run.line());
    MPauseRecord& pause = g_system->pauseRecords[PauseSuper];
    pause.darken = read.i(record.darken) != 0;
    // Masks 1 and 2 of the palette group are stored inverted and the others as they are. Without
    // darkening the old groups stay in the record, so darken has to be tested before they are
    // used.
    if (pause.darken) {
        for (int i = 0; i < 5; ++i)
            pause.groups[i] = std::int32_t(i == 1 || i == 2 ? ~p.palGroup.masks[i] : p.palGroup.masks[i]);
    }
    if (p.superPauseMoveTime < 0 || p.superPauseMoveTime > pause.time) {
        p.warning("set illegal supermovetime");
        p.superPauseMoveTime = 0;
    }
    const int anim = read.i(record.anim);
    // -1 quietly means no spark, lower numbers warn, and 0 or more create one.
    if (anim <= -2)
        read.warn("negative spark animno ignored");
    else if (anim >= 0)
        g_system->createSpark(p, anim, record.animOwnFile, sparkPlace(p, read.f(record.pos[0]), read.f(record.pos[1])),
                              p.facing < 0, false);
    float defence = read.f(record.p2DefMul);
    if (defence < 0.0f)
        read.warn("negative p2defmul for SuperPause");
    // 0 stands for the game's default multiplier. The replacement has to come before the
    // comparison with 1, since the default may itself be 1 and then nothing is divided.
    if (defence == 0.0f)
        defence = g_system->superTargetDefenceMul;
    if (defence != 1.0f)
        divideTargetDefence(p, defence);
    // The power goes to the leader from the run's hierarchy, who need not be the player running
    // the controller.
    run.hierarchy.leader->addPower(read.i(record.powerAdd));
    // A protection that already lasts longer than the pause is not shortened. With a pause of 30,
    // a value of 10 rises to 31, while 40 stays.
    if (read.i(record.unhittable) != 0 && p.unhittableTime <= pause.time)
        p.unhittableTime = pause.time + 1;
    playSuperPauseSound(p, record, read);
}

// Types other than the fight and background effects fall to the effect for everything, so a new
// type has to be added here as well as in the switch. Null means that there is no game.
MPalFX* gamePalFX(int type)
{
    if (!g_system)
        return nullptr;
    return type == CtrlFightPalFX ? &g_system->fightPalFX : type == CtrlBGPalFX ? &g_system->bgPalFX : &g_system->allPalFX;
}

} // namespace

// Like the effect controllers' dispatcher, it returns 0 for a type it handles and -1 when no case
// matches.
int executeHitController(ControllerRun& run)
{
    MPlayer& p = run.player;
    switch (run.state.type) {
    case CtrlHitDef:
    case CtrlReversalDef:
        hitDefController(run, run.state.type == CtrlReversalDef);
        return 0;
    case CtrlPause:
        p.executePause(PausePause, "pause", &run.record<MPauseController>(), run.line());
        return 0;
    case CtrlSuperPause:
        superPause(run);
        return 0;
    case CtrlEnvShake:
        if (g_system)
            p.executeEnvShake(g_system->envShake, &run.record<MEnvShakeController>(), run.line());
        return 0;
    case CtrlFallEnvShake:
        // Hands the shake stored on the player to the game, starting at elapsed 0. Clearing the
        // stored time makes it run once: a second call finds 0 and does nothing. Without a game
        // the stored shake is kept.
        if (g_system && p.fallEnvShake.time > 0) {
            const MFallEnvShake& fall = p.fallEnvShake;
            g_system->envShake = MEnvShake{0, fall.time, fall.dir, fall.freq, fall.ampl, fall.phase};
            p.fallEnvShake.time = 0;
        }
        return 0;
    case CtrlPalFX:
        p.executePalFX(p.runningPalFX, &run.record<MPalFXController>(), run.line());
        return 0;
    case CtrlFightPalFX:
    case CtrlBGPalFX:
    case CtrlAllPalFX:
        if (MPalFX* effect = gamePalFX(run.state.type))
            p.executePalFX(*effect, &run.record<MPalFXController>(), run.line());
        return 0;
    default:
        return -1;
    }
}

} // namespace Engine
