#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"

#include <QByteArray>
#include <QHash>
#include <QList>

class MDebugBreakpoint;
class MDebugListObserver;

// The data model that binds debugger records and list observers to the engine; one is
// current for the whole plug-in once the emulator first runs.
class MDebugDataModel
{
public:
    // What made an armed value change: its value before and where the engine stood.
    struct Change
    {
        MDebugData::Value before{};
        // The state file and 1-based line of the controller that wrote it; empty outside them.
        QByteArray file;
        int line = 0;
        // Written by an edit in the debugger, not by the game.
        bool edited = false;
    };

    virtual ~MDebugDataModel();

    // Writes a value edited in the debugger into the engine field the item names.
    virtual bool changeDataValue(MDebugData::Item item, MDebugData::Value value) = 0;
    // After each step of a debugged run: publishes values not written through watched fields.
    virtual void update() = 0;
    // When the debugger stops and dumps its state.
    virtual void lateUpdate() = 0;
    // Hooks data into its engine field's chain and copies the field's value into it.
    virtual void doRegisterData(MDebugData* data) = 0;
    // Attaches the observer to the engine list its key names.
    virtual void doRegisterListObserver(MDebugListObserver* observer) = 0;
    // Where a write now comes from (the change's file, line and edited flag); nowhere by default.
    virtual Change changeSource() const;

    static void registerData(MDebugData* data);
    static void registerListObserver(MDebugListObserver* observer);
    // An armed record was written over before: queues its value's data breakpoint once, with
    // the first value before and the last writer.
    static void dataChanged(MDebugData* data, const MDebugData::Value& before);
    // Takes a breakpoint out of the queue before it goes away.
    static void unqueue(MDebugBreakpoint* breakpoint);
    // The change that queued the breakpoint, forgotten here; an empty one when none.
    Change takeChange(MDebugBreakpoint* breakpoint);
    // Forgets every queued breakpoint.
    void clearPending();

    // The data breakpoints touched by engine writes and not yet tested, without duplicates.
    QList<MDebugBreakpoint*> m_pending;
    // What queued each of them.
    QHash<MDebugBreakpoint*, Change> m_changes;

    static MDebugDataModel* m_currModel;
};
