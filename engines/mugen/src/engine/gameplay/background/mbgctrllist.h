#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebuglist.h"
#include "engine/gameplay/background/mbgctrl.h"

#include <memory>

namespace Engine {

// The controllers of one background definition, in file order, observable by the debugger.
class MBGCtrlList : public MDebugList
{
public:
    MBGCtrlList() = default;
    // Reports every controller removed before they go.
    ~MBGCtrlList() override;

    // count fresh controllers in place of the old ones (reported removed); false, with the
    // list empty, when memory runs out.
    bool alloc(unsigned count);
    void removeAll() override;
    void addAll() override;

    MBGCtrl* begin() { return m_items.get(); }
    MBGCtrl* end() { return m_items.get() + m_count; }
    unsigned count() const { return m_count; }
    MBGCtrl& operator[](unsigned index) { return m_items[index]; }

private:
    void free();

    std::unique_ptr<MBGCtrl[]> m_items;
    unsigned m_count = 0;
};

} // namespace Engine
