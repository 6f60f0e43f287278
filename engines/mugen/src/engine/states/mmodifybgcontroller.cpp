/*
 * Turns a ModifyBG section into a record of expressions and evaluates that record into plain
 * numbers. A new record starts with every field marked as not given; reading then replaces the
 * fields whose keys are present, and a failed read discards the whole record. Evaluation leaves
 * the record unchanged and carries the markers through to the output, so whoever uses the values
 * can tell a missing key from a real value. The expressions own memory that no destructor frees,
 * so a record must end in release().
 */
#include "mmodifybgcontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/parametervalues.h"
#include "engine/states/statecontroller.h"
#include "engine/support/mmemory.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

// Int fields first, then float fields, each in the record's order.
template <typename IntF, typename FloatF>
void forEachField(const MModifyBGController& c, IntF onInt, FloatF onFloat)
{
    // The cast lets one pair of lists serve both callers, the constructor and destroy(), which
    // each pass a record they may change.
    auto& m = const_cast<MModifyBGController&>(c);
    // A new expression field must join one of these two lists, or it starts without a marker and
    // its memory is not released.
    for (MInstructionScope* scope : {&m.id, &m.enabled, &m.visible, &m.tile[0], &m.tile[1], &m.alpha[0], &m.alpha[1],
                                     &m.layerNo, &m.positionLink, &m.actionNo, &m.spriteNo[0], &m.spriteNo[1], &m.mask})
        onInt(*scope);
    for (MInstructionScope* scope :
         {&m.pos[0], &m.pos[1], &m.start[0], &m.start[1], &m.delta[0], &m.delta[1], &m.velocity[0], &m.velocity[1],
          &m.scaleStart[0], &m.scaleStart[1], &m.scaleDelta[0], &m.scaleDelta[1], &m.zoomDelta, &m.tileSpacing[0],
          &m.tileSpacing[1], &m.windowDelta[0], &m.windowDelta[1], &m.yScaleStart, &m.yScaleDelta, &m.sinX[0],
          &m.sinX[1], &m.sinX[2], &m.sinY[0], &m.sinY[1], &m.sinY[2]})
        onFloat(*scope);
}

} // namespace

bool MModifyBGController::Info::isGiven(float value)
{
    // The marker is a NaN, which compares unequal even to itself, so the bits are compared. A NaN
    // with another pattern, such as 0x7FC00000, counts as given.
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits != 0xFFFFFFFFu;
}

MModifyBGController::MModifyBGController() : transMode(NotGiven)
{
    forEachField(
        *this, [](MInstructionScope& scope) { scope.setInt(NotGiven); },
        [](MInstructionScope& scope) { scope.setUnsetFloat(); });
}

MModifyBGController* MModifyBGController::parse(MExecContextInfo* info, MTextFile* file)
{
    void* memory = MMemory::alloc(sizeof(MModifyBGController));
    if (!memory)
        return nullptr;
    auto* record = new (memory) MModifyBGController();
    if (record->read(info, file))
        return record;
    // The read may have stopped halfway with some expressions already compiled, so the full
    // release is needed here, not just freeing the block.
    record->release();
    return nullptr;
}

bool MModifyBGController::read(MExecContextInfo* info, MTextFile* file)
{
    // A character's controller must name its target, so a missing id fails the read. For other
    // contexts, or a null one, id keeps its marker.
    if (info && info->kind == MExecContextInfo::KindCharacter) {
        MInstructionScope* scopes[] = {&id};
        if (!file->parameterValue("id") || !readKeyValues(info, file, "", "id", "i", scopes, 1))
            return false;
    }
    // Each type letter pairs with the target at the same position, "i" for int and "f" for float.
    const MParameterKey keys[] = {{"enabled", "i", {&enabled}},
                                  {"visible", "i", {&visible}},
                                  {"pos", "ff", {&pos[0], &pos[1]}},
                                  {"start", "ff", {&start[0], &start[1]}},
                                  {"delta", "ff", {&delta[0], &delta[1]}},
                                  {"velocity", "ff", {&velocity[0], &velocity[1]}},
                                  {"scalestart", "ff", {&scaleStart[0], &scaleStart[1]}},
                                  {"scaledelta", "ff", {&scaleDelta[0], &scaleDelta[1]}},
                                  {"zoomdelta", "f", {&zoomDelta}},
                                  {"tile", "ii", {&tile[0], &tile[1]}},
                                  {"tilespacing", "ff", {&tileSpacing[0], &tileSpacing[1]}},
                                  {"windowdelta", "ff", {&windowDelta[0], &windowDelta[1]}},
                                  {"layerno", "i", {&layerNo}},
                                  {"yscalestart", "f", {&yScaleStart}},
                                  {"yscaledelta", "f", {&yScaleDelta}},
                                  {"positionlink", "i", {&positionLink}},
                                  {"sin.x", "fff", {&sinX[0], &sinX[1], &sinX[2]}},
                                  {"sin.y", "fff", {&sinY[0], &sinY[1], &sinY[2]}},
                                  {"actionno", "i", {&actionNo}},
                                  {"spriteno", "ii", {&spriteNo[0], &spriteNo[1]}},
                                  {"mask", "i", {&mask}}};
    // A key of several values, when given, gives all of them.
    if (!readParameterKeys(info, file, "", keys, true))
        return false;
    if (const char* trans = file->parameterValue("trans")) {
        int source = 0;
        int dest = 0;
        transMode = parseTransparency(trans, source, dest);
        if (transMode == -2)
            return false;
        // These become literals that replace the markers, even when the source or dest is 0.
        alpha[0].setInt(source);
        alpha[1].setInt(dest);
    }
    // Read after trans, so that an explicit alpha key has the last word over the numbers trans
    // stored.
    MInstructionScope* alphas[] = {&alpha[0], &alpha[1]};
    return readKeyValues(info, file, "", "alpha", "ii", alphas, 2);
}

void MModifyBGController::execute(const MInstructionScope::ExecContext& context, const MLineInfo* line,
                                  Info& out) const
{
    const auto i = [&](const MInstructionScope& scope) { return std::int32_t(scope.executeAsInt(context, line, true)); };
    const auto f = [&](const MInstructionScope& scope) { return scope.executeAsFloat(context, line); };
    out.id = i(id);
    out.enabled = i(enabled);
    out.visible = i(visible);
    // Expressions can assign variables, so evaluation order can matter: pos through scaleDelta run
    // for the first axis, then for the second.
    for (int axis = 0; axis < 2; ++axis) {
        out.pos[axis] = f(pos[axis]);
        out.start[axis] = f(start[axis]);
        out.delta[axis] = f(delta[axis]);
        out.velocity[axis] = f(velocity[axis]);
        out.scaleStart[axis] = f(scaleStart[axis]);
        out.scaleDelta[axis] = f(scaleDelta[axis]);
    }
    out.zoomDelta = f(zoomDelta);
    out.tile[0] = i(tile[0]);
    out.tile[1] = i(tile[1]);
    for (int axis = 0; axis < 2; ++axis) {
        out.tileSpacing[axis] = f(tileSpacing[axis]);
        out.windowDelta[axis] = f(windowDelta[axis]);
    }
    // The mode was settled at parse time, so it is copied without evaluation.
    out.transMode = transMode;
    out.alpha[0] = i(alpha[0]);
    out.alpha[1] = i(alpha[1]);
    out.layerNo = i(layerNo);
    out.yScaleStart = f(yScaleStart);
    out.yScaleDelta = f(yScaleDelta);
    out.positionLink = i(positionLink);
    for (int k = 0; k < 3; ++k) {
        out.sinX[k] = f(sinX[k]);
        out.sinY[k] = f(sinY[k]);
    }
    out.actionNo = i(actionNo);
    out.spriteNo[0] = i(spriteNo[0]);
    out.spriteNo[1] = i(spriteNo[1]);
    out.mask = i(mask);
    // Percent to factor: 50 becomes 0.5. The marker is skipped because arithmetic is not sure to
    // keep its exact bits.
    if (Info::isGiven(out.yScaleStart))
        out.yScaleStart *= 0.01f;
    // The sign flips as well: 5 becomes -0.05.
    if (Info::isGiven(out.yScaleDelta))
        out.yScaleDelta *= -0.01f;
}

void MModifyBGController::destroy()
{
    const auto destroyScope = [](MInstructionScope& scope) { scope.destroy(); };
    forEachField(*this, destroyScope, destroyScope);
}

// Only for records from parse(), whose memory came from MMemory::alloc. The expressions go first,
// while the fields are still alive, and the pointer is dead afterwards.
void MModifyBGController::release()
{
    destroy();
    this->~MModifyBGController();
    MMemory::free(this);
}

} // namespace Engine
