#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugdata/mdebuglistobserver.h"
#include "debugger/values/mdebugrownode.h"

#include <memory>
#include <vector>

// The running state machine: seven fixed rows, then one row per trigger line of the
// controller being evaluated, named "trigger<n>: <line>" from a hidden key record per line.
class MDebugStateMachine : public MDebugRowNode, public MDebugListObserver
{
public:
    explicit MDebugStateMachine(MDebugParent* parent);
    ~MDebugStateMachine() override;

    QString displayName() const override;
    QString itemName(int row) const override;
    // The first population builds the fixed rows and attaches the node to the engine's lines.
    void populate(const PopulateData* data, int first, int count) override;
    void itemAdded(int position, int first, int count) override;
    void itemRemoved(int position, int count) override;

    static constexpr int FixedRows = 7;

    // The key record of each trigger row, in row order.
    const std::vector<std::unique_ptr<MDebugData>>& keyRecords() const { return m_keys; }

private:
    std::vector<std::unique_ptr<MDebugData>> m_keys;
};
