/*
 * Wraps the key lookups of a text file in fixed policies for absent keys: the required readers
 * report false, the optional ones return a default, and the leading and pair readers leave their
 * targets alone. The overloads with a minimum build on the plain ones and then clamp, which logs
 * every change. The reader selects no section and only borrows the file, so the caller must have
 * the right section current and keep the file alive.
 */
#include "engine/gameplay/character/mconstantsreader.h"

#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"

#include <cstdlib>

namespace Engine {

// The two widths cancel down to localWidth / 320 in scaled: with 640 and 1280 the scale is 0.5,
// and 4 becomes 4 * 640 / 320 / 0.5 = 16. localWidth must not be zero.
MConstantsReader::MConstantsReader(MTextFile* file, double gameWidth, double localWidth)
    : m_file(file)
    , m_gameWidth(gameWidth)
    , m_scale(gameWidth / localWidth)
{
}

bool MConstantsReader::requiredInt(const char* key, std::int32_t& value) const
{
    const char* text = m_file->parameterValue(key);
    if (!text)
        return false;
    // atoi stops at the first character that is no digit, so "12,5" gives 12; text without a
    // number gives 0 and still counts as present.
    value = std::atoi(text);
    return true;
}

bool MConstantsReader::requiredInt(const char* key, std::int32_t& value, std::int32_t minimum) const
{
    // An absent key returns before the clamp, so the old value is neither changed nor logged.
    if (!requiredInt(key, value))
        return false;
    clampMin(key, value, minimum);
    return true;
}

std::int32_t MConstantsReader::optionalInt(const char* key, std::int32_t defaultValue, std::int32_t minimum) const
{
    std::int32_t value = optionalInt(key, defaultValue);
    // The default passes through the clamp as well: a default of 0 with a minimum of 1 returns 1
    // and logs it.
    clampMin(key, value, minimum);
    return value;
}

bool MConstantsReader::requiredFloat(const char* key, float& value) const
{
    if (!m_file->parameterValue(key))
        return false;
    value = m_file->parameterValueAsFloat(key);
    return true;
}

std::int32_t MConstantsReader::optionalInt(const char* key, std::int32_t defaultValue) const
{
    return m_file->parameterValueAsInt(key, defaultValue);
}

float MConstantsReader::optionalFloat(const char* key, float defaultValue) const
{
    // A float survives the trip through double exactly, so the default is not altered by it.
    return float(m_file->parameterValueAsDouble(key, double(defaultValue)));
}

void MConstantsReader::leadingFloat(const char* key, float& value) const
{
    if (m_file->parameterValue(key))
        value = m_file->parameterValueAsFloat(key);
}

void MConstantsReader::intPair(const char* key, std::int32_t* pair) const
{
    m_file->parameterVariadicValue(key, "%i,%i", &pair[0], &pair[1]);
}

void MConstantsReader::floatPair(const char* key, float& first, float& second) const
{
    m_file->parameterVariadicValue(key, "%f,%f", &first, &second);
}

void MConstantsReader::clampMin(const char* key, std::int32_t& value, std::int32_t minimum)
{
    if (value >= minimum)
        return;
    value = minimum;
    MLogger::log("Clamping '%s' to minimum allowed value '%d'!", key, minimum);
}

void MConstantsReader::clampMax(const char* key, std::int32_t& value, std::int32_t maximum)
{
    if (value <= maximum)
        return;
    value = maximum;
    MLogger::log("Clamping '%s' to maximum allowed value '%d'!", key, maximum);
}

void MConstantsReader::clampRange(const char* key, std::int32_t& value, std::int32_t minimum, std::int32_t maximum)
{
    // The maximum is applied last and would win if the two bounds ever crossed.
    clampMin(key, value, minimum);
    clampMax(key, value, maximum);
}

} // namespace Engine
