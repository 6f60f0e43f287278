/*
 * Carries values between a watched engine field and a tree record, whatever the field's type. A
 * reference holds the field as void* together with a kind, and the kind alone decides the cast, so
 * the two must be set together, as of() and text() do. bind() goes from the engine to the record,
 * write() from a row to the engine. For rules that change another value than the watched one,
 * widening(), offsetting() or dividing() must have added the target first.
 */
#include "memulfieldref.h"

#include "debugdata/mdebugdynamicstring.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
T watchedValue(const void* field)
{
    return static_cast<const MWatched<T>*>(field)->value();
}

// Overwrites only the first sizeof value bytes of the record's value; the others keep what they
// held.
template <typename T>
void copyInto(MDebugData* data, T value)
{
    std::memcpy(&data->m_value, &value, sizeof value);
}

// The value type a record of that field must have: scalars copy their bytes into any
// record but a text, texts only into texts.
bool fits(MEmulFieldRef::Kind kind, unsigned type)
{
    const bool text = kind == MEmulFieldRef::Text || kind == MEmulFieldRef::DynamicText;
    return text == (type == MDebugData::StringType);
}

} // namespace

MEmulFieldRef MEmulFieldRef::of(MDebugDynamicString& text)
{
    return {DynamicText, &text.m_head, &text};
}

MEmulFieldRef MEmulFieldRef::text(MDebugDataValue& head, char* buffer, unsigned size)
{
    return {Text, &head, buffer, size};
}

MEmulFieldRef MEmulFieldRef::widening(double& wide) const
{
    MEmulFieldRef ref = *this;
    ref.target = &wide;
    return ref;
}

MEmulFieldRef MEmulFieldRef::offsetting(float& offset, const float& base) const
{
    MEmulFieldRef ref = *this;
    ref.target = &offset;
    ref.base = &base;
    return ref;
}

// Target and base share their places with offsetting(). Whether the base is subtracted or divided
// by is settled by the rule given to write().
MEmulFieldRef MEmulFieldRef::dividing(float& quotient, const float& divisor) const
{
    return offsetting(quotient, divisor);
}

void MEmulFieldRef::bind(MDebugData* data) const
{
    // changeDebugData() joins the chain, so it is tested last, once the type is known to fit. A
    // record that fails an earlier test stays out of the chain.
    if (!data || kind == None || !fits(kind, MDebugData::typeOf(data->m_item)) || !head->changeDebugData(data))
        return;
    switch (kind) {
    case Bool: copyInto(data, watchedValue<bool>(field)); break;
    case Byte: copyInto(data, watchedValue<std::uint8_t>(field)); break;
    case Int32: copyInto(data, watchedValue<std::int32_t>(field)); break;
    case UInt32: copyInto(data, watchedValue<std::uint32_t>(field)); break;
    case Float: copyInto(data, watchedValue<float>(field)); break;
    case Double: copyInto(data, watchedValue<double>(field)); break;
    case Text:
    case DynamicText: {
        const auto* dynamic = static_cast<const MDebugDynamicString*>(field);
        const char* source = kind == Text ? static_cast<const char*>(field) : dynamic->text();
        const unsigned room = kind == Text ? size : dynamic->size();
        char* buffer = data->m_value.text;
        // When the record points straight at the engine's buffer there is nothing to copy, and
        // strncpy must not be given overlapping memory.
        if (!buffer || !source || buffer == source)
            break;
        // The source need not end within the row's length; never read past its buffer.
        const std::size_t count = std::min<std::size_t>(MDebugData::lengthOf(data->m_item), room);
        std::strncpy(buffer, source, count);
        // count can equal the row's length, so the record's buffer needs length + 1 bytes to take
        // this terminator.
        buffer[count] = 0;
        break;
    }
    case None: break;
    }
    data->m_item |= MDebugData::ChangedBit;
}

bool MEmulFieldRef::write(MEmulWrite rule, MDebugData::Value value, unsigned rowType) const
{
    switch (rule) {
    case MEmulWrite::Refused: return false;
    case MEmulWrite::Store: return store(value, rowType);
    case MEmulWrite::Flag: {
        // Takes bit 0 alone: 2 becomes false here, while Store would make it true in a bool field.
        MDebugData::Value flag;
        flag.bits = value.bits & 1;
        return store(flag, MDebugData::BoolType);
    }
    case MEmulWrite::Widen:
        if (!target)
            return false;
        *static_cast<double*>(target) = double(value.real32);
        return true;
    case MEmulWrite::Offset:
        if (!target || !base)
            return false;
        *static_cast<float*>(target) = value.real32 - *base;
        return true;
    case MEmulWrite::Divide:
        // With a divisor of 0 no factor could produce the typed value, so the edit is refused and
        // the target keeps its old one.
        if (!target || !base || *base == 0.0f)
            return false;
        *static_cast<float*>(target) = value.real32 / *base;
        return true;
    }
    return false;
}

bool MEmulFieldRef::store(MDebugData::Value value, unsigned rowType) const
{
    switch (kind) {
    // Only the low byte counts, so a value of 256 stores false.
    case Bool: static_cast<MWatched<bool>*>(field)->assign((value.bits & 0xFF) != 0); return true;
    case Byte: static_cast<MWatched<std::uint8_t>*>(field)->assign(value.uint8); return true;
    case Int32: static_cast<MWatched<std::int32_t>*>(field)->assign(value.int32); return true;
    case UInt32: static_cast<MWatched<std::uint32_t>*>(field)->assign(value.uint32); return true;
    case Float: static_cast<MWatched<float>*>(field)->assign(value.real32); return true;
    case Double:
        // Only a row of double type fills real64; for other rows the number is taken from real32
        // and widened.
        static_cast<MWatched<double>*>(field)->assign(rowType == MDebugData::DoubleType ? value.real64 : double(value.real32));
        return true;
    case Text:
    case DynamicText:
    case None: return false;
    }
    return false;
}
