/*
 * Computes palette effects: it merges two records, changes one record step by step and works out
 * the result for a single colour. A running MPalFX finds its adds for the current tick and passes
 * them through the MPalFXInfo mutators, either into the screen effect or into the effects
 * registered in g_system whose groups share a bit. Balance and multipliers are fixed point with
 * 256 as one, so each product is brought back down by 256.
 */
#include "mpalfxinfo.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Each registered effect of the game whose groups intersect `groups`.
template <typename Change>
void forEachGroup(const MPalGroupInfo& groups, Change change)
{
    // Without a game system or a registry the loop body does not run, so callers need no check of
    // their own.
    const MGameSystem::PalGroups* registry = g_system ? g_system->palGroups : nullptr;
    for (unsigned i = 0; registry && i < registry->count; ++i)
        if (registry->entries[i].groups.intersects(groups))
            change(*registry->entries[i].effect);
}

std::int32_t wrapAdd(std::int32_t value, unsigned amount)
{
    // Adding as unsigned makes overflow wrap instead of being undefined: an amount of 0xFFFFFFFF
    // lowers the value by 1.
    return std::int32_t(std::uint32_t(value) + amount);
}

std::int32_t scaled(unsigned factor, std::int32_t value)
{
    return std::int32_t((factor * std::uint32_t(value)) >> 8);
}

std::int64_t clampByte(std::int64_t x)
{
    return std::min<std::int64_t>(std::max<std::int64_t>(x, 0), 255);
}

std::int32_t product256(std::int32_t a, std::int32_t b)
{
    // The 64-bit product cannot overflow and the signed division keeps the sign, rounding toward
    // zero: -128 with 128 gives -64.
    return std::int32_t(std::int64_t(a) * b / 256);
}

} // namespace

MPalFXInfo MPalFXInfo::combined(const MPalFXInfo& other) const
{
    MPalFXInfo result;
    result.color.assign(scaled(std::uint32_t(other.color.value()), color));
    result.addR.assign(wrapAdd(addR, std::uint32_t(other.addR.value())));
    result.addG.assign(wrapAdd(addG, std::uint32_t(other.addG.value())));
    result.addB.assign(wrapAdd(addB, std::uint32_t(other.addB.value())));
    result.mulR.assign(product256(mulR, other.mulR));
    result.mulG.assign(product256(mulG, other.mulG));
    result.mulB.assign(product256(mulB, other.mulB));
    result.invertAll.assign(invertAll || other.invertAll);
    return result;
}

void MPalFXInfo::add(unsigned r, unsigned g, unsigned b)
{
    if (r)
        addR.assign(wrapAdd(addR, r));
    if (g)
        addG.assign(wrapAdd(addG, g));
    if (b)
        addB.assign(wrapAdd(addB, b));
}

void MPalFXInfo::mul(unsigned r, unsigned g, unsigned b)
{
    // More than a shortcut: scaled works on unsigned values, so even a factor of 256 would alter a
    // negative multiplier.
    if (r == 256 && g == 256 && b == 256)
        return;
    mulR.assign(scaled(r, mulR));
    mulG.assign(scaled(g, mulG));
    mulB.assign(scaled(b, mulB));
}

void MPalFXInfo::resetMul(unsigned r, unsigned g, unsigned b)
{
    mulR.assign(std::int32_t(r));
    mulG.assign(std::int32_t(g));
    mulB.assign(std::int32_t(b));
}

void MPalFXInfo::halfMul()
{
    mulR.assign(mulR >> 1);
    mulG.assign(mulG >> 1);
    mulB.assign(mulB >> 1);
}

void MPalFXInfo::colorBal(int v)
{
    color.assign(scaled(unsigned(v), color));
}

void MPalFXInfo::invert()
{
    invertAll.assign(!invertAll);
}

MColor MPalFXInfo::applyTo(MColor c) const
{
    int ch[3] = {int(mRed(c)), int(mGreen(c)), int(mBlue(c))};
    const std::uint32_t balance = std::uint32_t(color.value());
    // Compared as unsigned, so a negative balance skips the blend just as 256 and above do. With
    // balance 128, the colour (200, 100, 0) has grey 106, its share s is 53, and the result is
    // (153, 103, 53).
    if (balance <= 255) {
        const int grey = int(float(ch[0]) * 0.3125f + float(ch[1]) * 0.4375f + float(ch[2]) * 0.25f);
        const int s = int(((256 - balance) * unsigned(grey)) >> 8);
        for (int& x : ch)
            x = (int((unsigned(x) * balance) >> 8) + s) & 0xFF;
    }
    // Inverting comes after the balance but before adds and multipliers, so those act on the
    // inverted channel.
    if (invertAll)
        for (int& x : ch)
            x = 255 - x;
    const int adds[3] = {addR, addG, addB};
    const int muls[3] = {mulR, mulG, mulB};
    for (int i = 0; i < 3; ++i) {
        // The sum is clamped before it is multiplied: 200 plus 100 becomes 255, and a multiplier
        // of 128 then gives 127, not 150.
        const std::int64_t added = clampByte(std::int64_t(ch[i]) + adds[i]);
        ch[i] = int(clampByte((added * muls[i]) >> 8));
    }
    return mColor(unsigned(ch[0]), unsigned(ch[1]), unsigned(ch[2]));
}

bool MPalFXInfo::isNeutral() const
{
    return color == 256 && addR == 0 && addG == 0 && addB == 0 && mulR == 256 && mulG == 256 && mulB == 256
           && !invertAll;
}

bool MPalGroupInfo::intersects(const MPalGroupInfo& other) const
{
    for (int i = 0; i < 5; ++i) {
        if (masks[i] & other.masks[i])
            return true;
    }
    return false;
}

bool MPalGroupInfo::operator==(const MPalGroupInfo& other) const
{
    return std::equal(masks, masks + 5, other.masks);
}

void MPalFX::applyTo(MPalFXInfo& target) const
{
    int aR = addR;
    int aG = addG;
    int aB = addB;
    // The test also keeps the division from a zero period. One full wave takes sinPeriod ticks:
    // with a period of 60, tick 15 is the peak and adds the whole sinAdd amounts.
    if (sinPeriod != 0) {
        const double s = std::sin(double(ticks) / double(sinPeriod) * 3.141592653589793 * 2);
        aR += int(sinAddR * s);
        aG += int(sinAddG * s);
        aB += int(sinAddB * s);
    }
    if (color != 256)
        target.color.assign(std::int32_t((std::uint32_t(color) * std::uint32_t(target.color.value())) >> 8));
    if (aR || aG || aB)
        target.add(unsigned(aR), unsigned(aG), unsigned(aB));
    if (mulR != 256 || mulG != 256 || mulB != 256)
        target.mul(unsigned(mulR), unsigned(mulG), unsigned(mulB));
    if (invertAll)
        target.invert();
}

void MPalFX::apply(const MPalGroupInfo& groups, bool screen)
{
    // Handled before the time test, so an effect that has already ended still clears its targets
    // once. A paused match does not hold the reset back either.
    if (resetPending) {
        if (!screen)
            forEachGroup(groups, [](MPalFXInfo& effect) { effect = MPalFXInfo{}; });
        else if (g_system)
            g_system->screenPalFX = MPalFXInfo{};
        resetPending = false;
    }
    if (time == 0)
        return;
    if (screen) {
        // The change is made on a copy and handed over once complete. This branch returns before
        // the pause test, so the screen effect goes on changing while the match is paused.
        MPalFXInfo target = MGraphicsSystem::m_palFX;
        applyTo(target);
        MGraphicsSystem::setScreenPaletteFX(target);
        return;
    }
    // A paused match keeps its groups' colours.
    if (g_system && !g_system->matchPaused)
        forEachGroup(groups, [this](MPalFXInfo& effect) { applyTo(effect); });
}

} // namespace Engine
