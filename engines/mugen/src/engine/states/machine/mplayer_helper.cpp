// The Helper controller: a new player in a free helper slot, made from its creator.
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/states/machine/controllerrun.h"
#include "engine/states/mhelpercontroller.h"
#include "engine/states/parametervalues.h"
#include "engine/support/version.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Engine {

namespace {

// The search for a free slot starts here, so slots below 5 are not given to helpers.
constexpr int FirstHelperSlot = 5;

// Returns the lowest inactive slot, or null when there is no list or no free slot. The slot is not
// reserved: a second call before the player becomes active would find the same one.
MPlayer* freeHelperSlot()
{
    MPlayerList* list = g_system ? g_system->playerList : nullptr;
    if (!list)
        return nullptr;
    // With helperMax 3 the last slot is 7, so slots 5, 6 and 7 are searched. The list's own limit
    // wins over a larger setting.
    const int last = std::min(4 + g_system->helperMax, int(MPlayerList::MaxSlots));
    for (int slot = FirstHelperSlot; slot <= last; ++slot) {
        MPlayer* candidate = list->at(slot);
        if (candidate && !candidate->active)
            return candidate;
    }
    return nullptr;
}

// With ownpal 0 the helper points at the creator's live remap table and palette effect, so later
// changes to them show on both. Otherwise it gets its own, starting from an empty table.
void takePalettes(MPlayer& helper, const MPlayer& creator, const RecordReader& read, const MHelperController& r)
{
    if (read.i(r.ownPal) == 0) {
        helper.remapTable = creator.remapTable;
        helper.palFX = creator.palFX;
        return;
    }
    helper.remapTable = &helper.ownRemapTable;
    helper.palFX = &helper.ownPalFX;
    helper.ownRemapTable.m_entryCount = 0;
    const int group = read.i(r.remapPal[0]);
    const int number = read.i(r.remapPal[1]);
    // The creator's current table and sprites are the source for the helper's own palette. On
    // failure only a warning follows, and the helper keeps its separate table.
    if (!helper.ownRemapTable.takeOwnPalette(*creator.remapTable, creator.sprites, group, number))
        creator.warningFmt(read.line(), "Helper invalid remappal %i,%i", group, number);
}

// The size values that are given override the copied constants.
void takeSizes(MCharacterConstants& c, const RecordReader& read, const MHelperController& r)
{
    // INT_MIN marks a size that was not given, so zero and negative numbers are still usable as
    // real values.
    const auto given = [&](const MInstructionScope& scope, std::int32_t& field) {
        const int value = read.i(scope);
        if (value != INT_MIN)
            field = value;
    };
    // Scales are floats and have a different "not given" test, so they can't go through the lambda
    // above.
    for (const auto& [scope, field] : {std::pair{&r.xScale, &c.xscale}, std::pair{&r.yScale, &c.yscale}}) {
        const float value = read.f(*scope);
        if (isGiven(value))
            *field = value;
    }
    given(r.groundBack, c.groundBack);
    given(r.groundFront, c.groundFront);
    given(r.airBack, c.airBack);
    given(r.airFront, c.airFront);
    given(r.height, c.height);
    given(r.projDoScale, c.projDoScale);
    for (int axis = 0; axis < 2; ++axis) {
        given(r.headPos[axis], c.headPos[axis]);
        given(r.midPos[axis], c.midPos[axis]);
    }
    given(r.shadowOffset, c.shadowOffset);
}

void place(MPlayer& helper, MPlayer& creator, MPlayer* enemy, const RecordReader& read, const MHelperController& r)
{
    MVector3F reference;
    MPointF extra;
    int facing = 1;
    // Fills in the reference point, an extra x offset and the facing that apply to this position
    // type. They must be ready before the offsets below are added.
    creator.relativePosition(nullptr, enemy, r.posType, MPlayer::SpaceStage, reference, extra, facing);
    // For the position types from Front to Right the height is measured from zero instead of from
    // the reference point.
    if (r.posType >= PosTypeFront && r.posType <= PosTypeRight)
        reference.y = 0;
    helper.facing = facing;
    // The x offset runs in the direction of facing: 30 units at facing -1 place the helper 30 to
    // the left of the reference. The scale is the creator's, as the offset is written in its
    // units.
    helper.pos.x = double(extra.x) + reference.x + facing * creator.localToScreen(read.f(r.pos[0]));
    helper.pos.y = double(reference.y) + creator.localToScreen(read.f(r.pos[1]));
    helper.pos.z = double(reference.z) + creator.localToScreen(read.f(r.pos[2]));
    // The previous position is made equal, so a new helper shows no movement from wherever the
    // slot's last player stood.
    helper.prevPos = helper.pos;

    const int asked = read.i(r.facing);
    const bool velKind = creator.charData && creator.charData->version >= VersionVel;
    // Only characters from VersionVel on know the values 2 and -2; for older ones they count
    // simply by their sign.
    const bool follows = velKind && (asked == 2 || asked == -2);
    if (velKind)
        helper.turnLock = follows;
    // Halving 2 or -2 gives 1 or -1, which is compared with the creator's facing. For other values
    // only a negative number asks for a turn.
    if (follows ? asked / 2 != creator.facing : asked < 0)
        helper.turn();
}

} // namespace

// Fills a free slot in a fixed order: data shared with the creator, then reset and first state,
// then the links and values that must outlast the reset, and last the hand-over to the player
// list. With no free slot or no character data, nothing happens and nothing is warned.
void MPlayer::executeHelper(MPlayer* enemy, const MHelperController* record, const MLineInfo* line)
{
    MPlayer* found = freeHelperSlot();
    if (!found || !charData)
        return;
    MPlayer& h = *found;
    const MHelperController& r = *record;
    // The reader is bound to the creator, so the expressions in the record are evaluated for it
    // and not for the new helper.
    const RecordReader read(*this, line);

    h.charData = charData;
    h.id = g_system->playerIdCounter++;
    h.isHelper = true;
    // The constants are assigned before takeSizes, which overrides only the sizes the record
    // gives. The other order would lose those sizes.
    h.constants = constants;
    h.commands = commands;
    h.sprites = sprites;
    h.animState->sprites = sprites;
    takePalettes(h, *this, read, r);

    // A name that is too long is cut to NameSize, and an unnamed helper is called after its
    // creator.
    char text[NameSize];
    if (r.name[0])
        std::snprintf(text, sizeof text, "%s", r.name);
    else
        std::snprintf(text, sizeof text, "%s's helper", name);
    h.nameHead.assignText(h.name, sizeof h.name, text);

    takeSizes(h.constants, read, r);
    h.palNo = int(palNo);
    // Assignments after this point replace whatever the reset and the first state have set, so
    // fields that must hold the record's values belong below.
    h.reset();
    h.resetVars();
    h.changeState(read.notNegative(r.stateNo, "illegal helper stateno"));
    h.team = int(team);
    h.keyConfig = keyConfig;

    h.noKeyCtrl = read.i(r.keyCtrl) == 0;
    // The creator's command buffer and processor are taken only when the helper may read the keys.
    if (!h.noKeyCtrl) {
        h.cmdBuffer = cmdBuffer;
        h.cmdProcessor = cmdProcessor;
    }

    h.helperId = read.notNegative(r.id, "negative helper ID");
    h.parentId = int(id);
    h.parent = this;
    // A helper made by another helper gets that helper's root, so the root stays the first player
    // of the chain while parent is the direct creator.
    h.root = root ? root : this;
    h.helperType = r.helperType;

    place(h, *this, enemy, read, r);

    // Helpers of other types are freed from the screen limits, the camera and pushing. This has to
    // follow the reset.
    if (h.helperType != MHelperController::Player) {
        h.constrainOnScreen = false;
        h.cameraFollowX = false;
        h.cameraFollowY = false;
        h.pushChecking = false;
    }
    h.pauseMoveTime = read.notNegative(r.pauseMoveTime, "illegal helper pausemovetime");
    h.superPauseMoveTime = read.notNegative(r.superMoveTime, "illegal helper supermovetime");

    for (MWatched<bool>& flag : h.assertSpecial)
        flag = false;
    h.hitBy[0] = MHitBySlot{0, 1};
    // The search comes after the team and the position have been set on the helper.
    h.enemy = h.closestEnemy();

    // The slot is marked for this frame and handed to the list last, when the helper's fields are
    // filled in.
    g_system->runsThisFrame[h.slot] = 1;
    g_system->helperCreated = true;
    g_system->playerList->usePlayer(h.slot, true);
}

} // namespace Engine
