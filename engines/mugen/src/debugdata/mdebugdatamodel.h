#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"

#include <QList>

class MDebugBreakpoint;
class MDebugListObserver;

// The data model that binds debugger records and list observers to the engine; one is
// current for the whole plug-in once the emulator first runs.
class MDebugDataModel
{
public:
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

    static void registerData(MDebugData* data);
    static void registerListObserver(MDebugListObserver* observer);
    // An armed record was written: queues its value's data breakpoint once.
    static void dataChanged(MDebugData* data);
    // Takes a breakpoint out of the queue before it goes away.
    static void unqueue(MDebugBreakpoint* breakpoint);

    // The data breakpoints touched by engine writes and not yet tested, without duplicates.
    QList<MDebugBreakpoint*> m_pending;

    static MDebugDataModel* m_currModel;
};
