#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugvalue.h"

// A value whose shown name is a watched string of its own.
class MDebugNamedValue : public MDebugValue
{
public:
    MDebugNamedValue(MDebugChild::Type type, MDebugData::Item key, MDebugData::Item nameKey, MDebugParent* parent);

    void detachOwner() override;
    // The name record's text; empty without a buffer.
    QString displayName() const override;

    const MDebugData& nameRecord() const { return m_name; }

private:
    MDebugData m_name;
};
