#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/platform/mgeometry.h"

#include <cstdint>

namespace Engine {

// A palette effect: colour balance (256 full colour, 0 grey), adds on the 0..255 scale,
// multipliers out of 256 and the invert flag, each a watched value. Copies carry values
// only; assignment writes each changed value through its own chain.
class MPalFXInfo
{
public:
    MPalFXInfo() = default;
    MPalFXInfo(const MPalFXInfo&) = default;
    MPalFXInfo& operator=(const MPalFXInfo&) = default;

    // A record without chains: colours and multipliers multiplied out of 256, adds summed,
    // either invert flag.
    MPalFXInfo combined(const MPalFXInfo& other) const;
    // 32-bit wrap-around: negative amounts subtract.
    void add(unsigned r, unsigned g, unsigned b);
    // Multiplies the multipliers by r, g, b out of 256; (256, 256, 256) does nothing.
    void mul(unsigned r, unsigned g, unsigned b);
    void resetMul(unsigned r, unsigned g, unsigned b);
    // Halves each multiplier, keeping its sign.
    void halfMul();
    void colorBal(int v);
    void invert();
    // The effect on one colour, as the palette entries get it.
    MColor applyTo(MColor c) const;
    bool isNeutral() const;

    MWatched<std::int32_t> color{256};
    MWatched<std::int32_t> addR{0};
    MWatched<std::int32_t> addG{0};
    MWatched<std::int32_t> addB{0};
    MWatched<std::int32_t> mulR{256};
    MWatched<std::int32_t> mulG{256};
    MWatched<std::int32_t> mulB{256};
    MWatched<bool> invertAll{false};
};

// Five masks; two groups intersect when any pair of words shares a bit.
struct MPalGroupInfo
{
    std::uint32_t masks[5] = {0, 0, 0, 0, 0};

    bool intersects(const MPalGroupInfo& other) const;
    bool operator==(const MPalGroupInfo& other) const;
};

// A running palette effect of the PalFX-family controllers; its owner advances `ticks`.
struct MPalFX
{
    std::int32_t ticks = 0;
    // 0 inactive, -1 endless.
    std::int32_t time = 0;
    std::int32_t color = 256;
    std::int32_t addR = 0;
    std::int32_t addG = 0;
    std::int32_t addB = 0;
    std::int32_t mulR = 256;
    std::int32_t mulG = 256;
    std::int32_t mulB = 256;
    std::int32_t sinAddR = 0;
    std::int32_t sinAddG = 0;
    std::int32_t sinAddB = 0;
    std::int32_t sinPeriod = 0;
    bool invertAll = false;
    bool resetPending = false;

    // This tick's change of one target effect: colour, the (sine-modulated) adds,
    // multipliers and invert.
    void applyTo(MPalFXInfo& target) const;
    // Once per game tick for a running effect: resets its targets when pending, then changes
    // the screen effect (screen) or the registered effects of the groups.
    void apply(const MPalGroupInfo& groups, bool screen);
};

} // namespace Engine
