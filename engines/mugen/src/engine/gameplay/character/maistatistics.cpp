/*
 * Merges learned samples into running statistics: the move and box records hand each of their
 * fields to MAIVector4::update, which does the arithmetic.
 */
#include "engine/gameplay/character/maiclsn.h"
#include "engine/gameplay/character/maimove.h"
#include "engine/gameplay/character/maivector4.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

constexpr float Keep = 0.95f;
constexpr float Take = 0.05f;

} // namespace

void MAIVector4::update(const MAIVector4& other)
{
    // Saved because mean is overwritten before the last line reads it. With an old mean of 10 and
    // a new one of 30, mean becomes 0.05 * 30 + 0.95 * 10 = 11.
    const float old = mean;
    mean = Take * other.mean + Keep * old;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    spread = Keep * spread + Take * std::fabs(other.spread - old);
}

void MAIMove::update(const MAIMove& other)
{
    duration.update(other.duration);
    forward.update(other.forward);
    vertical.update(other.vertical);
}

bool MAIMove::hasDuration() const
{
    return std::fabs(duration.mean) > 0.00001f;
}

void MAICLSN::update(const MAICLSN& other)
{
    left.update(other.left);
    top.update(other.top);
    right.update(other.right);
    bottom.update(other.bottom);
}

bool MAICLSN::isEmpty() const
{
    // These are the bits of left.mean. As a float, -1 is a NaN, so no ordinary mean looks empty.
    std::int32_t first;
    std::memcpy(&first, this, sizeof first);
    return first == -1;
}

} // namespace Engine
