#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugarray.h"
#include "debugger/values/mdebuglistnode.h"
#include "debugger/values/mdebugrownode.h"

#include <QCoreApplication>

// The player family of the value tree: the list of live players and helpers, each player's
// rows and its sub-nodes.

// One node per live player, named "P<row + 1>: <name>" or "Helper <id>: <name>".
class MDebugPlayerList : public MDebugListNode
{
    Q_DECLARE_TR_FUNCTIONS(MDebugPlayerList)
public:
    explicit MDebugPlayerList(MDebugParent* parent);
    QString displayName() const override;
    QString itemName(int row) const override;

protected:
    MDebugChild* makeRow(unsigned slot) override;
};

// A player (kind 12): 60 rows of category 1 for its slot.
class MDebugPlayer : public MDebugRowNode
{
public:
    MDebugPlayer(MDebugParent* parent, unsigned slot);
};

// The move contact counters (kind 13).
class MDebugMove : public MDebugRowNode
{
public:
    MDebugMove(MDebugParent* parent, unsigned slot);
};

// The player's assert flags (kind 11, so lookups name them by row).
class MDebugPlayerAssert : public MDebugRowNode
{
public:
    MDebugPlayerAssert(MDebugParent* parent, unsigned slot);
};

// A player's or an explod's binding (category 3 or 14).
class MDebugBind : public MDebugRowNode
{
public:
    MDebugBind(MDebugParent* parent, unsigned category, unsigned index);
};

// The eight hit-override slots, rows "0" to "7".
class MDebugHitOverrideList : public MDebugArray
{
public:
    MDebugHitOverrideList(MDebugParent* parent, unsigned slot);
    void populate(const PopulateData* data, int first, int count) override;

private:
    unsigned m_slot;
};

class MDebugHitOverride : public MDebugRowNode
{
public:
    MDebugHitOverride(MDebugParent* parent, unsigned slot, unsigned overrideSlot);
};

// An animation state (category 7 of a player, 17 of an explod, 36 of a projectile).
class MDebugAnimInfo : public MDebugRowNode
{
public:
    MDebugAnimInfo(MDebugParent* parent, unsigned category, unsigned index, unsigned subIndex1);
};

// An explod's window.
class MDebugRect : public MDebugRowNode
{
public:
    MDebugRect(MDebugParent* parent, unsigned explod);
};

// A player's targets, rows by number.
class MDebugTargetList : public MDebugListNode
{
public:
    MDebugTargetList(MDebugParent* parent, unsigned slot);

protected:
    MDebugChild* makeRow(unsigned target) override;
};

class MDebugTarget : public MDebugRowNode
{
public:
    MDebugTarget(MDebugParent* parent, unsigned slot, unsigned target);
};

// A player's commands: each row is named after its command and shows its buffer time.
class MDebugCommandList : public MDebugListNode
{
public:
    MDebugCommandList(MDebugParent* parent, unsigned slot);

protected:
    MDebugChild* makeRow(unsigned command) override;
};
