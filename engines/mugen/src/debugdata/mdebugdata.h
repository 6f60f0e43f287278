#pragma once

#include "mugenglobal.h"

#include <cstdint>

class MDebugBreakpoint;
class MDebugDataValue;

// One debugger record mirroring one watched engine value. The debugger side makes, owns and
// destroys records; the engine only publishes into them through the field's chain.
class MDebugData
{
public:
    // The packed key: type (bits 0-3), changed (4), armed (5), string length (6-13),
    // category (14-19, 0 unbound), index (20-31), sub-indexes (32-43, 44-55), field (56-63).
    using Item = std::uint64_t;
    static constexpr Item ChangedBit = 0x10;
    static constexpr Item ArmedBit = 0x20;
    // Value types: how m_value holds the value.
    static constexpr unsigned Int8Type = 0;
    static constexpr unsigned UInt8Type = 1;
    static constexpr unsigned Int32Type = 2;
    static constexpr unsigned UInt32Type = 3;
    static constexpr unsigned FloatType = 4;
    static constexpr unsigned DoubleType = 5;
    static constexpr unsigned BoolType = 6;
    static constexpr unsigned StringType = 7;

    union Value {
        std::int8_t int8;
        std::uint8_t uint8;
        std::int32_t int32;
        std::uint32_t uint32;
        float real32;
        double real64;
        bool boolean;
        char* text;
        std::uint64_t bits;
    };

    static Item makeItem(unsigned type, unsigned length, unsigned category, unsigned index, unsigned subIndex1,
                         unsigned subIndex2, unsigned field);
    static unsigned typeOf(Item item) { return unsigned(item & 0xF); }
    static unsigned lengthOf(Item item) { return unsigned((item >> 6) & 0xFF); }
    static unsigned categoryOf(Item item) { return unsigned((item >> 14) & 0x3F); }
    static unsigned indexOf(Item item) { return unsigned((item >> 20) & 0xFFF); }
    static unsigned subIndex1Of(Item item) { return unsigned((item >> 32) & 0xFFF); }
    static unsigned subIndex2Of(Item item) { return unsigned((item >> 44) & 0xFFF); }
    static unsigned fieldOf(Item item) { return unsigned(item >> 56); }

    // Registers itself with the current model when its category is not 0; a string record
    // gets its zeroed buffer of length + 1 bytes.
    explicit MDebugData(Item item);
    // Leaves its chain.
    virtual ~MDebugData();
    MDebugData(const MDebugData&) = delete;
    MDebugData& operator=(const MDebugData&) = delete;

    // Leaves its chain and forgets the owner.
    virtual void detachOwner();
    // The data breakpoint an armed write queues; records that only name a node have none.
    virtual MDebugBreakpoint* dataBreakpoint() { return nullptr; }

    // Hands a value edited in the debugger to the current model; false without one.
    bool changeValue(Value value);

    Value m_value;
    Item m_item;
    MDebugDataValue* m_owner = nullptr;
    MDebugData* m_next = nullptr;
};
