#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugdata/mdebugdatavalue.h"

#include <cstdint>

class MDebugDynamicString;

// How a value typed into a row reaches the engine.
enum class MEmulWrite : std::uint8_t {
    // Read only: the write is refused.
    Refused,
    // Stored in the field by the field's kind and published.
    Store,
    // (value & 1) stored in the field by its kind.
    Flag,
    // The float widened into the engine's double behind the watched float copy; not published.
    Widen,
    // target := value - base (a velocity offset over the defined velocity); not published.
    Offset,
    // target := value / base; refused while base is 0; not published.
    Divide,
};

// Where one watched engine value lives: its chain head, its value and its kind, and for the
// write rules that do not store into the field itself, the engine value they change.
struct MEmulFieldRef
{
    enum Kind : std::uint8_t { None, Bool, Byte, Int32, UInt32, Float, Double, Text, DynamicText };

    static MEmulFieldRef of(MWatched<bool>& field) { return {Bool, &field.head(), &field}; }
    static MEmulFieldRef of(MWatched<std::uint8_t>& field) { return {Byte, &field.head(), &field}; }
    static MEmulFieldRef of(MWatched<std::int32_t>& field) { return {Int32, &field.head(), &field}; }
    static MEmulFieldRef of(MWatched<std::uint32_t>& field) { return {UInt32, &field.head(), &field}; }
    static MEmulFieldRef of(MWatched<float>& field) { return {Float, &field.head(), &field}; }
    static MEmulFieldRef of(MWatched<double>& field) { return {Double, &field.head(), &field}; }
    static MEmulFieldRef of(MDebugDynamicString& text);
    // An inline text of `size` bytes after its chain head.
    static MEmulFieldRef text(MDebugDataValue& head, char* buffer, unsigned size);

    MEmulFieldRef widening(double& wide) const;
    MEmulFieldRef offsetting(float& offset, const float& base) const;
    MEmulFieldRef dividing(float& quotient, const float& divisor) const;

    bool isValid() const { return kind != None; }
    // Joins data to the field's chain, copies the field's value into it and marks it changed;
    // nothing when it is in the chain already or its type cannot hold the field.
    void bind(MDebugData* data) const;
    // Writes a value that a row of that value type delivers; false when refused.
    bool write(MEmulWrite rule, MDebugData::Value value, unsigned rowType) const;

    Kind kind = None;
    MDebugDataValue* head = nullptr;
    // The MWatched of a scalar, the buffer of an inline text, the MDebugDynamicString.
    void* field = nullptr;
    unsigned size = 0;
    // What Widen, Offset and Divide write, and the base they take.
    void* target = nullptr;
    const float* base = nullptr;

private:
    bool store(MDebugData::Value value, unsigned rowType) const;
};
