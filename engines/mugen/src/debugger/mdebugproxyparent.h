#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugparent.h"

// A node that shows another node's children: the model shows them under it as mirrors, so
// that each keeps the target as its one parent.
class MDebugProxyParent : public MDebugParent
{
public:
    using MDebugParent::MDebugParent;

    MDebugProxyParent* asProxy() override { return this; }
    const QList<MDebugChild*>& items() const override;
    QString itemName(int row) const override;

    MDebugParent* target() const { return m_target; }
    void setTarget(MDebugParent* target) { m_target = target; }

private:
    MDebugParent* m_target = nullptr;
};
