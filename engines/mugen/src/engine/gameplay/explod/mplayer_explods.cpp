// The Explod, ModifyExplod, RemoveExplod and ExplodBindTime controllers of a player.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mfightscreen.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/mexplodcontroller.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"
#include "engine/support/version.h"

#include <algorithm>
#include <climits>

namespace Engine {

namespace {

// INT_MIN stands for a parameter the controller did not set. ModifyExplod relies on this to leave
// the other fields alone.
bool given(int value)
{
    return value != INT_MIN;
}

bool extended(unsigned version)
{
    return version >= VersionVel;
}

// The explod behaviour version of the character whose states run.
unsigned explodVersion(const MPlayer& p)
{
    return p.charData ? p.charData->explodVersion() : 0;
}

// The player whose sprites this one draws with.
const MPlayer& spriteOwner(const MPlayer& p)
{
    const MPlayer* owner = p.spriteOwnerSlot >= 0 && g_system && g_system->playerList
                               ? g_system->playerList->at(p.spriteOwnerSlot)
                               : nullptr;
    // Falls back to the player itself, so callers get a usable reference without a test.
    return owner ? *owner : p;
}

// Frames of the explod's action still to play from now; -1 for an endless action.
int actionRemaining(const MExplod& e)
{
    const MAnimation* action = e.animation ? e.animation->currentAction() : nullptr;
    if (!action)
        return 0;
    // Must come before the subtraction, which would turn an endless action's -1 into 0 and end the
    // explod at once. A 30-tick action at time 12 has 18 left.
    if (action->duration == -1)
        return -1;
    return std::max(0, action->duration - int(e.animation->time));
}

// A range test, so the screen types must stay next to each other in the enum, from PosTypeFront to
// PosTypeRight.
bool screenType(int posType)
{
    return posType >= PosTypeFront && posType <= PosTypeRight;
}

// The horizontal flip of "facing" g for the reference facing f; the range by version.
void applyFacing(const MPlayer& p, MExplod& e, const RecordReader& read, const MExplodController& record, int f)
{
    const bool ext = extended(explodVersion(p));
    int g = read.i(record.facing);
    const int limit = ext ? 2 : 1;
    if (g < -limit || g > limit) {
        read.warn(ext ? "explod facing param must be 1, 2, -1 or -2" : "explod facing param must be 1 or -1");
        g = 1;
    }
    // A facing of 2 or -2 ignores the reference: 2 does not flip and -2 does. For 1 and -1 the
    // reference counts: with f at -1, 1 flips and -1 does not.
    const bool flips = (g == 2 || g == -2) ? g / 2 == -1 : g * f == -1;
    if (flips)
        e.flip = e.flip | 1;
    const int vFacing = read.i(record.vFacing);
    if (vFacing == -1)
        e.flip = e.flip | 2;
    else if (vFacing != 1)
        read.warn("explod vfacing param must be 1 or -1");
}

// Adds "random" to the start position: three draws, whatever the ranges.
void applyRandom(const MPlayer& p, MExplod& e, const RecordReader& read, const MExplodController& record)
{
    for (int axis = 0; axis < 3; ++axis) {
        int range = read.i(record.random[axis]);
        if (range < 0) {
            read.warn("negative explod random param");
            range = 0;
        }
        // The extra one keeps the divisor from being zero. For a draw that is not negative, a
        // range of 10 gives n = 11 and offsets from -5 to 5, a range of 9 gives -5 to 4, and a
        // range of 0 adds nothing.
        const int n = range + 1;
        const std::int32_t r = g_system ? g_system->rng.next() : 0;
        e.startPos[axis] = e.startPos[axis] + p.localToScreen(float(r % n - n / 2));
    }
}

// Sets space, start position, position and motion from the record. The space comes first because
// the reference point depends on it.
void place(MPlayer& p, MExplod& e, bool modify, MPlayer* p2, const RecordReader& read,
           const MExplodController& record)
{
    const int posType = record.posType;
    if (record.space == MExplodController::SpaceScreen)
        e.space = MExplod::Screen;
    else if (record.space == MExplodController::SpaceAuto)
        e.space = screenType(posType) ? MExplod::Screen : MExplod::Stage;
    else if (record.space == MExplodController::SpaceStage)
        e.space = MExplod::Stage;
    MVector3F reference;
    MPointF offset;
    int f = 1;
    // Supplies the point the explod is placed from, an extra offset, the facing and the bind; the
    // rest of the function builds on these.
    p.relativePosition(&e.bind, p2, posType, e.space, reference, offset, f);
    e.posType = posType;
    // For the front type, x offsets and speeds are not mirrored by the reference's facing.
    if (posType == PosTypeFront)
        f = 1;
    applyFacing(p, e, read, record, f);
    // x is mirrored by the facing: 20 with f at -1 becomes -20 before the offset is added. The
    // reference point is left out of startPos, because bindStep adds startPos to the bound
    // player's position on each tick.
    e.startPos[0] = p.localToScreen(read.f(record.pos[0])) * float(f) + offset.x;
    e.startPos[1] = p.localToScreen(read.f(record.pos[1])) + offset.y;
    e.startPos[2] = p.localToScreen(read.f(record.pos[2]));
    // Must come before the positions below, so that the first position and the later bound ones
    // share the same random shift.
    applyRandom(p, e, read, record);
    e.pos[0] = double(e.startPos[0] + reference.x);
    e.pos[1] = double(e.startPos[1] + reference.y);
    e.pos[2] = double(e.startPos[2]) + reference.z;
    for (int axis = 0; axis < 3; ++axis) {
        // Only x speed and acceleration follow the facing; y and z are taken as given.
        const float sign = axis == 0 ? float(f) : 1.0f;
        e.vel[axis] = double(p.localToScreen(read.f(record.vel[axis])) * sign);
        e.accel[axis] = double(p.localToScreen(read.f(record.accel[axis])) * sign);
    }
    // A changed explod without a running bind gets one tick of it, so bindStep handles the new
    // placement once. A given bind time replaces this in applyBinding.
    if (modify && e.bind.time == 0)
        e.bind.time = 1;
}

// Binds an old-version explod that the placement left unbound: p1 and p2 explods to the
// player, the others to the time alone.
void bindOldVersion(MPlayer& p, MExplod& e)
{
    // A time of 0 asks for no bind, and one made by the placement is kept.
    if (e.bind.time == 0 || e.bind.bound)
        return;
    if (e.posType == PosTypeP1 || e.posType == PosTypeP2) {
        e.bind.set(&p, true);
        return;
    }
    // Slot 0 with `bound` set makes bindStep count the time without following anyone.
    e.bind.bound = true;
    e.bind.playerSlot = 0;
}

void applyBindId(MPlayer& p, MExplod& e, const RecordReader& read, const MExplodController& record)
{
    const int bindId = read.i(record.bindId);
    // -2 counts as not given and leaves the bind from the placement.
    if (!given(bindId) || bindId == -2)
        return;
    // Tested ahead of the screen-space check, since a bind to the time alone needs no player and
    // is allowed there. In other versions -3 binds nothing.
    if (extended(explodVersion(p)) && bindId == -3) {
        e.bind.bound = true;
        e.bind.playerSlot = 0;
        return;
    }
    if (e.space == MExplod::Screen) {
        read.warn("Explod in screen space cannot be bound to a player");
        return;
    }
    if (bindId == -1) {
        e.bind.set(&p, true);
        return;
    }
    if (bindId < 0)
        return;
    const int index = g_system ? g_system->findPlayerByID(bindId) : -1;
    // The list is asked for the found index plus one, as in the pool. An id that is not found and
    // a bind that is refused give the same warning.
    MPlayer* target = index >= 0 && g_system->playerList ? g_system->playerList->at(index + 1) : nullptr;
    if (!target || !e.bind.set(target, true))
        p.warningFmt(read.line(), "bindid %i not found for explod", bindId);
}

void applyAngles(MExplod& e, const RecordReader& read, const MExplodController& record)
{
    const float angle = read.f(record.angle);
    const float xAngle = read.f(record.xAngle);
    const float yAngle = read.f(record.yAngle);
    // Each angle is set on its own, so a ModifyExplod naming one leaves the other two alone.
    if (isGiven(angle))
        e.angle = angle;
    if (isGiven(xAngle))
        e.xAngle = xAngle;
    if (isGiven(yAngle))
        e.yAngle = yAngle;
}

void applyBinding(MPlayer& p, MExplod& e, const RecordReader& read, const MExplodController& record)
{
    const int bindTime = read.i(record.bindTime);
    if (given(bindTime)) {
        if (bindTime <= -2)
            read.warn("Illegal bindtime for explod");
        // A bind time of -2 or less is treated as -1, a bind without end.
        e.bind.time = bindTime <= -2 ? -1 : bindTime;
    }
    const unsigned version = explodVersion(p);
    // Overrides any bind time given. As the time never counts down, bindStep does not turn the
    // explod into a stage explod, unless ExplodBindTime sets another time.
    if (version == Version11 && e.space == MExplod::Screen)
        e.bind.time = -1;
    // Older versions stop here: their angle and bindid parameters have no effect.
    if (version != Version11 && !extended(version)) {
        bindOldVersion(p, e);
        return;
    }
    applyAngles(e, read, record);
    applyBindId(p, e, read, record);
}

void applyLayer(MExplod& e, const RecordReader& read, const MExplodController& record)
{
    const int layer = read.i(record.layer);
    // A given layer wins over ontop, which can only choose 2 or 0. With neither given, the layer
    // is unchanged.
    if (given(layer)) {
        e.layer = std::clamp(layer, 0, 2);
        return;
    }
    const int onTop = read.i(record.onTop);
    if (given(onTop))
        e.layer = onTop != 0 ? 2 : 0;
}

// "removetime" -2 frees the explod when its current action ends, or never for an endless one.
void applyTimes(MExplod& e, const RecordReader& read, const MExplodController& record)
{
    // The remove time is settled first, because the move times below may copy it. Values under -2
    // are treated as -2.
    int removeTime = read.i(record.removeTime);
    if (given(removeTime) && removeTime < -2) {
        read.warn("Illegal removetime for explod");
        removeTime = -2;
    }
    if (removeTime == -2) {
        const int remaining = actionRemaining(e);
        // remaining counts from now and removeTime from the explod's start, so the time is added:
        // at time 12 with 18 left, it is removed at 30.
        e.removeTime = remaining == -1 ? -1 : e.time + remaining;
    } else if (given(removeTime)) {
        e.removeTime = removeTime;
    }
    const int superMoveTime = read.i(record.superMoveTime);
    // A missing or zero supermovetime leaves the choice to supermove, which allows the whole life
    // or nothing. With that missing too, the old value stays.
    if (!given(superMoveTime) || superMoveTime == 0) {
        const int superMove = read.i(record.superMove);
        if (given(superMove))
            e.superMoveTime = superMove != 0 ? int(e.removeTime) : 0;
    } else {
        e.superMoveTime = superMoveTime == -2 ? int(e.removeTime) : superMoveTime;
    }
    const int pauseMoveTime = read.i(record.pauseMoveTime);
    if (given(pauseMoveTime))
        e.pauseMoveTime = pauseMoveTime == -2 ? int(e.removeTime) : pauseMoveTime;
}

// A valid colour switches the shadow on; -1 in a channel or a colour out of range turns it off.
void applyShadow(MExplod& e, const RecordReader& read, const MExplodController& record)
{
    // Only the first channel decides whether a shadow was given; the others are read with it.
    const int first = read.i(record.shadow[0]);
    if (!given(first))
        return;
    const int rgb[3] = {first, read.i(record.shadow[1]), read.i(record.shadow[2])};
    bool on = true;
    for (int c = 0; c < 3; ++c) {
        // An illegal channel ends the function at once, so no part of the colour is stored.
        if (rgb[c] < -1 || rgb[c] > 255) {
            read.warn("Illegal shadow color");
            e.shadowOn = false;
            return;
        }
        // A single -1 is enough: 255, -1, 0 turns the shadow off and leaves the stored colour
        // alone.
        on = on && rgb[c] != -1;
    }
    e.shadowOn = on;
    if (!on)
        return;
    for (int c = 0; c < 3; ++c)
        e.shadowColor[c] = static_cast<unsigned char>(rgb[c]);
}

void applyDrawing(const MPlayer& p, MExplod& e, const RecordReader& read, const MExplodController& record)
{
    const int sprPriority = read.i(record.sprPriority);
    // Versions that are not extended take sprpriority only on layer 0, so applyLayer must have run
    // before this.
    if (given(sprPriority) && e.animation && (extended(explodVersion(p)) || e.layer == 0))
        e.animation->sprPriority = sprPriority;
    applyShadow(e, read, record);
    const int removeOnGetHit = read.i(record.removeOnGetHit);
    if (given(removeOnGetHit))
        e.removeOnGetHit = removeOnGetHit != 0;
    const int ignoreHitPause = read.i(record.ignoreHitPause);
    if (given(ignoreHitPause))
        e.ignoreHitPause = ignoreHitPause != 0;
    if (!given(record.transMode))
        return;
    e.trans = record.transMode;
    // A negative mode leaves the blend to the animation, so the alpha values are not read.
    if (record.transMode < 0)
        return;
    e.transSource = std::clamp(read.i(record.alpha[0]), 0, 256);
    e.transDest = std::clamp(read.i(record.alpha[1]), 0, 256);
}

// Own palette: a copy of the player's remap or the named palette; else the player's effect
// and remap show on the explod.
void applyPalette(MPlayer& p, MExplod& e, const RecordReader& read, bool common, int ownPal, int group, int number)
{
    if (ownPal == 0) {
        // Points at the player's effect instead of copying it, so later changes to it show on the
        // explod. letGoOf replaces such a pointer with a copy.
        e.palFX = p.palFX;
        // Common effects draw from another sprite set, so they do not take the player's remap.
        if (!common)
            e.paletteRemap = p.remapTable;
        return;
    }
    if (common)
        return;
    // A palette that cannot be taken only gives a warning; the explod stays.
    if (!e.ownRemapTable.takeOwnPalette(*p.remapTable, p.sprites, group, number))
        p.warningFmt(read.line(), "Explod invalid remappal %i,%i", group, number);
}

// Every explod of the player with the id (-1 all).
template <typename Action>
void forExplodsOf(const MPlayer& p, int explodId, Action action)
{
    MExplods* pool = g_system ? g_system->explods : nullptr;
    for (unsigned i = 0; pool && i < pool->capacity(); ++i) {
        MExplod& e = *pool->slot(int(i));
        if (e.active && e.player == p.id && (explodId == -1 || e.id == explodId))
            action(e);
    }
}

// An id of -2 and below becomes -1 (all) with the warning.
int explodIdOf(const RecordReader& read, int id, const char* message)
{
    // -1 and real ids pass unchanged. An illegal -5 therefore acts on all the player's explods,
    // like -1.
    if (id > -2)
        return id;
    read.warn(message);
    return -1;
}

} // namespace

// Makes the explod in the match pool, then applies the record through executeModifyExplod, the
// code ModifyExplod also uses, and adds the palette last. With no slot or no such action it ends
// without an explod.
void MPlayer::executeExplod(MPlayer* p2, const MExplodController* record, const MLineInfo* line)
{
    const RecordReader read(*this, line);
    int action = read.i(record->anim);
    if (action < 0) {
        read.warn("illegal explod animno");
        action = 0;
    }
    const bool common = record->animCommon;
    const MFightScreen* fight = g_system ? g_system->fightScreen : nullptr;
    MAnimations* animations = common ? (fight ? fight->commonFxAnimations : nullptr)
                                     : (charData ? charData->animations.get() : nullptr);
    MSprites* set = common ? (fight ? fight->commonFxSprites : nullptr) : sprites;
    MExplods* pool = g_system ? g_system->explods : nullptr;
    // Asks for no debugger notice, as the owner and id are not known yet; notifyAdded sends it at
    // the end.
    const int index = pool ? pool->createFromAnimation(action, animations, set, false) : -1;
    // The palette parameters are read before the index is tested, so they are read whether or not
    // an explod was made.
    const int ownPal = read.i(record->ownPal);
    const int group = read.i(record->remapPal[0]);
    const int number = read.i(record->remapPal[1]);
    if (index < 0)
        return;
    MExplod& e = *pool->slot(index);
    // The projection follows the character whose sprites are drawn, which may not be the one whose
    // states run.
    e.version11 = spriteOwner(*this).charData && spriteOwner(*this).charData->version == Version11;
    // Must be set before executeModifyExplod, which multiplies the record's scale by it.
    if (common && fight)
        e.fightFxScale = screenToLocal(fight->commonFxScale);
    executeModifyExplod(e, false, p2, record, line);
    applyPalette(*this, e, read, common, ownPal, group, number);
    pool->notifyAdded(index);
}

void MPlayer::executeModifyExplod(MExplod& e, bool modify, MPlayer* p2, const MExplodController* record,
                                  const MLineInfo* line)
{
    const RecordReader read(*this, line);
    // Owner and id are written only at creation. For ModifyExplod the id chose which explods to
    // change, so it must not be written back.
    if (!modify) {
        e.player = id;
        const int explodId = read.i(record->id);
        if (explodId < 0)
            read.warn("negative explod ID");
        e.id = std::max(explodId, 0);
    }
    // Without postype the whole placement is skipped: pos, vel, accel, facing, random and space
    // then have no effect.
    if (given(record->posType))
        place(*this, e, modify, p2, read, *record);
    for (int axis = 0; axis < 2; ++axis) {
        const float scale = read.f(record->scale[axis]);
        if (isGiven(scale))
            e.scale[axis] = double(localToScreen(scale) * e.fightFxScale);
    }
    // The order matters: binding reads the space and bind that place set, and applyDrawing reads
    // the layer.
    applyBinding(*this, e, read, *record);
    applyLayer(e, read, *record);
    applyTimes(e, read, *record);
    applyDrawing(*this, e, read, *record);
    e.refreshMirrors();
}

// Returns 0 for the four explod controllers, even when nothing was found to act on, and -1 for any
// other type.
int executeExplodController(ControllerRun& run)
{
    MPlayer& p = run.player;
    const RecordReader read(p, run.line());
    switch (run.state.type) {
    case CtrlExplod:
        p.executeExplod(run.hierarchy.enemy, &run.record<MExplodController>(), run.line());
        return 0;
    case CtrlModifyExplod: {
        const MExplodController& record = run.record<MExplodController>();
        // Here -1 selects all the player's explods, so one ModifyExplod may change several, each
        // with the same record.
        const int explodId = explodIdOf(read, read.i(record.id), "illegal ID to modifyexplod");
        forExplodsOf(p, explodId,
                     [&](MExplod& e) { p.executeModifyExplod(e, true, run.hierarchy.enemy, &record, run.line()); });
        return 0;
    }
    case CtrlRemoveExplod:
        if (g_system && g_system->explods)
            g_system->explods->remove(p.id, explodIdOf(read, run.i(0), "removal of illegal explod ID"));
        return 0;
    case CtrlExplodBindTime: {
        const int explodId = explodIdOf(read, run.i(0), "illegal ID to explodbindtime");
        int time = run.i(1);
        if (time <= -2) {
            read.warn("illegal explodbindtime");
            time = -1;
        }
        // A time of 0 ends a bind: the next update skips the follow step and clears it. -1 makes
        // it last without end.
        forExplodsOf(p, explodId, [time](MExplod& e) { e.bind.time = time; });
        return 0;
    }
    default:
        return -1;
    }
}

} // namespace Engine
