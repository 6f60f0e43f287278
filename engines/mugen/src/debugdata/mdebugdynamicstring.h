#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"

// A watched string whose text the engine keeps on the heap.
class MDebugDynamicString
{
public:
    MDebugDynamicString() = default;
    ~MDebugDynamicString() { free(); }
    MDebugDynamicString(const MDebugDynamicString&) = delete;
    MDebugDynamicString& operator=(const MDebugDynamicString&) = delete;

    // A new zero-filled buffer of size bytes (the old one freed); false without memory,
    // and then there is no buffer.
    bool alloc(unsigned size);
    void free();
    // Copies length characters (all of a terminated text for 0), never more than the buffer
    // holds before its terminating zero, and publishes the text to every record of the chain.
    // Nothing without a buffer or a text.
    void copyFrom(const char* text, unsigned length);
    const char* text() const { return m_data; }
    unsigned size() const { return m_size; }

    MDebugDataValue m_head;
    char* m_data = nullptr;

private:
    unsigned m_size = 0;
};
