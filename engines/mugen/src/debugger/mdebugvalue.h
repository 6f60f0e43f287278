#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/mdebugbreakpoint.h"
#include "debugger/mdebugchild.h"

#include "kv/engineapi/variable.h"

// One watched value shown as a leaf: its engine record, its tree node, its data breakpoint
// and its variable in one object. Made with its key, it registers with the current data
// model at once.
class MDebugValue : public MDebugData, public MDebugChild, public MDebugBreakpoint, public KV::Variable
{
public:
    MDebugValue(MDebugChild::Type type, MDebugData::Item key, MDebugParent* parent);
    ~MDebugValue() override;

    QString name() const override;
    QVariant value() const override;
    // What the row would show holding other instead (a value it held before).
    QVariant valueAt(const MDebugData::Value& other) const;
    // Converts value by the key's type and asks the current model to write it; false for
    // strings, without a model, or when the model refuses.
    bool setValue(const QVariant& value) override;
    // Reports a change once, when the changed flag is set, and clears it.
    void updateView() override;
    // Binds the data breakpoint and sets the armed flag while one is bound and accepted.
    bool setBreakpoint(KV::BasicDebugger::Breakpoint* breakpoint, KV::BasicDebugger* debugger) override;
    MDebugBreakpoint* dataBreakpoint() override { return this; }
    MDebugValue* asValue() override { return this; }

    // Unhooks from the engine and the breakpoint queue, leaves the tree and deletes itself
    // through the event loop.
    void dispose();

    // The value the record holds, as the key's type shows it.
    static QVariant shownValue(const MDebugData& data);
    // The edited value converted to the key's type; false for strings and types 8 to 15.
    static bool convertedValue(MDebugData::Item key, const QVariant& value, MDebugData::Value& out);
};
