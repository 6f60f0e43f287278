#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugarrayobserver.h"

// A list node whose rows are made one per reported engine item.
class MDebugListNode : public MDebugArrayObserver
{
public:
    using MDebugArrayObserver::MDebugArrayObserver;

    // Announces rows position to position + count - 1, makes the nodes of the engine items
    // first onwards there, then populates them.
    void itemAdded(int position, int first, int count) override;

    unsigned firstIndex() const { return (m_key >> 8) & 0xFFF; }
    unsigned secondIndex() const { return (m_key >> 20) & 0xFFF; }

protected:
    virtual MDebugChild* makeRow(unsigned engineIndex) = 0;
};
