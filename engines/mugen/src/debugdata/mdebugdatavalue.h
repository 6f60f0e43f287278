#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"

#include <cstddef>
#include <cstring>

// The head of a watched field: the chain of debugger records that mirror the value after it.
// The chain does not own its records.
class MDebugDataValue
{
public:
    MDebugDataValue() = default;
    // A field that goes leaves its records without owner, so none unlinks from freed memory.
    ~MDebugDataValue() { detachDebugData(); }
    // A copied field starts without records: chains stay with their field.
    MDebugDataValue(const MDebugDataValue&) {}
    MDebugDataValue& operator=(const MDebugDataValue&) { return *this; }

    // Appends data to the chain and makes this its owner; false when it is there already.
    bool changeDebugData(MDebugData* data);
    // Every record forgets its owner and the chain empties; the records keep their values.
    void detachDebugData();
    // Takes data out of the chain (its owner stays as it was).
    void unlink(MDebugData* data);

    // The watched write of a scalar: stores value into field; when it changed (floats by
    // IEEE comparison, so a NaN always changes), every record gets the field's bytes and its
    // changed bit, and armed records report to the model.
    template <typename T>
    void assign(T& field, T value)
    {
        const T old = field;
        field = value;
        // Most fields have no records: their write stays a compare and a store.
        if (m_first && !(old == value))
            publish(&field, sizeof(T));
    }

    // The watched write of an inline text array of `size` bytes: always publishes.
    void assignText(char* field, std::size_t size, const char* text);
    // Every record gets the text (at most its length) and its changed bit, unconditionally.
    void publishText(const char* text);

    MDebugData* m_first = nullptr;

private:
    void publish(const void* field, std::size_t width);
};

// A watched scalar: the head and the value it guards. Copies carry the value only.
template <typename T>
class MWatched
{
public:
    MWatched() = default;
    MWatched(T value) // NOLINT: a watched value stands for its value
        : m_value(value)
    {
    }
    MWatched(const MWatched& other)
        : m_value(other.m_value)
    {
    }
    // The watched write.
    MWatched& operator=(const MWatched& other)
    {
        assign(other.m_value);
        return *this;
    }
    MWatched& operator=(T value)
    {
        assign(value);
        return *this;
    }

    void assign(T value) { m_head.assign(m_value, value); }
    operator T() const { return m_value; } // NOLINT
    T value() const { return m_value; }
    MDebugDataValue& head() { return m_head; }

private:
    MDebugDataValue m_head;
    T m_value{};
};
