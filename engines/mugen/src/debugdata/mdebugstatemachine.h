#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "debugdata/mdebuglist.h"

#include <cstdint>
#include <memory>

namespace Engine {

// The debugger's view of the trigger lines of the controller being evaluated: one entry per
// line, by the line's slot, whose result the state machine writes each time the line is
// evaluated; the key is the debugger's own. The game block holds one.
class MDebugStateMachine : public MDebugList
{
public:
    struct Entry
    {
        MWatched<bool> result;
        MWatched<std::uint32_t> key;
    };

    ~MDebugStateMachine() override;

    // Makes room for count entries and zeroes every entry, detached from the debugger. The
    // array only grows.
    void resize(int count);
    // The debugger's late update: the shown rows become count.
    void update(int count);
    // The entry of a trigger line's slot, or null beyond the array.
    Entry* entry(int index) const { return index >= 0 && index < m_size ? &m_entries[index] : nullptr; }
    int size() const { return m_size; }
    int rowCount() const { return m_count; }

    void removeAll() override;
    void addAll() override;

private:
    void detachAll();

    std::unique_ptr<Entry[]> m_entries;
    int m_size = 0;
    int m_count = 0;
};

} // namespace Engine
