#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "debugdata/mdebuglist.h"
#include "engine/platform/mpaletteremaptable.h"
#include "engine/platform/mpalfxinfo.h"
#include "engine/platform/mrenderpacket.h"

#include <cstdint>
#include <memory>

namespace Engine {

class MAnimationState;

// One recorded frame of a trail: what the owner showed, in stage units.
struct MAfterImageFrame
{
    // Slot in the owner's sprite set; -1 nothing recorded.
    std::int32_t spriteIndex = 0;
    MWatched<std::int32_t> sprPriority;
    MRenderPacket packet;
    // The effect of the frame's last drawing.
    MPalFXInfo palFX;
    MPaletteRemapTable remap;
    MWatched<std::int32_t> sprGroup;
    MWatched<std::int32_t> sprImage;
};

// A trail of an owner's recent frames in a fixed ring, redrawn behind it with a palette
// effect that grows with each step back. Lent to a player or projectile by the game's pool;
// recording and drawing never allocate. The debugger sees the recorded frames as rows.
class MAfterImage : public MDebugList
{
public:
    // The frame array fails to allocate into null frames; the pool checks.
    explicit MAfterImage(unsigned capacity);

    // One tick with the owner's packet and remap; advance when the owner is out of hit pause.
    // False once the trail has ended or when it does not run.
    bool update(const MRenderPacket& owner, const MPaletteRemapTable* remap, bool advance);
    // Queues every frameGap-th frame on the owner's priority sprites at the sort key y, each step
    // back one below priority.
    void draw(int y, int priority);
    // Empty and detached, the parameters kept.
    void reset();
    void finalize();
    void removeAll() override;
    void addAll() override;
    bool hasFrames() const { return bool(frames); }

    std::int32_t rowCount = 0;
    std::unique_ptr<MAfterImageFrame[]> frames;
    unsigned capacity = 0;
    // The owner's animation state; null when detached.
    MAnimationState* animState = nullptr;
    std::int32_t start = 0;
    std::int32_t write = 0;
    MWatched<std::int32_t> time;
    bool active = false;
    // -1 records for ever.
    MWatched<std::int32_t> maxTime;
    MWatched<std::int32_t> length;
    MWatched<std::int32_t> timeGap;
    MWatched<std::int32_t> frameGap;
    MWatched<std::int32_t> palColor;
    MWatched<std::int32_t> palInvertAll;
    MWatched<std::int32_t> palBright[3];
    MWatched<std::int32_t> palContrast[3];
    MWatched<std::int32_t> palPostBright[3];
    MWatched<std::int32_t> palAdd[3];
    MWatched<float> palMul[3];
    MWatched<std::int32_t> trans;
    MWatched<std::int32_t> transSource;
    MWatched<std::int32_t> transDest;

private:
    void record(const MRenderPacket& owner, const MPaletteRemapTable* remap);
    void reportRecorded(int oldWrite);
    // The palette effect of the i-th drawn step; sum and factor run over the steps.
    void stepEffect(MPalFXInfo& fx, int step, int sum[3], float factor[3]) const;
    void queue(MAfterImageFrame& frame, int y, int priority, int step) const;
    bool drawable(const MAfterImageFrame& frame) const;
};

} // namespace Engine
