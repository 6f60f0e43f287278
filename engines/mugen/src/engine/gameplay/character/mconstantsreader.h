#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MTextFile;

// The key readers of a constants file: required keys, defaults stated in a 320-wide world
// and scaled to the character's local units, and clamps that log what they changed.
class MConstantsReader
{
public:
    // gameWidth over the character's localcoord width gives the scale of the defaults.
    MConstantsReader(MTextFile* file, double gameWidth, double localWidth);

    // c stated for a 320-wide world, in the character's local units.
    double scaled(double c) const { return c * m_gameWidth / 320.0 / m_scale; }
    std::int32_t scaledInt(double c) const { return std::int32_t(scaled(c)); }
    float scaledFloat(double c) const { return float(scaled(c)); }

    // Required keys: false when absent (the value left as it was).
    bool requiredInt(const char* key, std::int32_t& value) const;
    bool requiredFloat(const char* key, float& value) const;
    // A required int clamped to the minimum.
    bool requiredInt(const char* key, std::int32_t& value, std::int32_t minimum) const;
    // An optional int clamped to the minimum.
    std::int32_t optionalInt(const char* key, std::int32_t defaultValue, std::int32_t minimum) const;
    std::int32_t optionalInt(const char* key, std::int32_t defaultValue) const;
    float optionalFloat(const char* key, float defaultValue) const;
    // The leading number of the value; the field unchanged when the key is absent.
    void leadingFloat(const char* key, float& value) const;
    // "x,y" into two fields; absent values keep what the fields held.
    void intPair(const char* key, std::int32_t* pair) const;
    void floatPair(const char* key, float& first, float& second) const;
    void floatPair(const char* key, float* pair) const { floatPair(key, pair[0], pair[1]); }

    // Below minimum → minimum, logged.
    static void clampMin(const char* key, std::int32_t& value, std::int32_t minimum);
    // Above maximum → maximum, logged.
    static void clampMax(const char* key, std::int32_t& value, std::int32_t maximum);
    static void clampRange(const char* key, std::int32_t& value, std::int32_t minimum, std::int32_t maximum);

private:
    MTextFile* m_file;
    double m_gameWidth;
    double m_scale;
};

} // namespace Engine
