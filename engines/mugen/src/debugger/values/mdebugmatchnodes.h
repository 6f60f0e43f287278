#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/values/mdebuglistnode.h"
#include "debugger/values/mdebugrownode.h"

// The game-wide family of the value tree: the global assert flags, the pauses, the match, the
// stage camera and the backgrounds with their controllers.

// Kind 11, so lookups name the flags by row.
class MDebugAssert : public MDebugRowNode
{
public:
    explicit MDebugAssert(MDebugParent* parent);
    QString displayName() const override;
};

// The pause (kind 0) or the super pause (kind 1).
class MDebugPause : public MDebugRowNode
{
public:
    MDebugPause(MDebugParent* parent, int kind);
    QString displayName() const override;
    int kind() const { return m_kind; }

private:
    int m_kind;
};

class MDebugMatchInfo : public MDebugRowNode
{
public:
    explicit MDebugMatchInfo(MDebugParent* parent);
    QString displayName() const override;
};

class MDebugStage : public MDebugRowNode
{
public:
    explicit MDebugStage(MDebugParent* parent);
    QString displayName() const override;
};

// The current background definition: its clock, clear colour, elements and controllers.
class MDebugBGs : public MDebugRowNode
{
public:
    explicit MDebugBGs(MDebugParent* parent);
    QString displayName() const override;
    // Binds the definition's own values again: the engine shows another definition.
    void followDefinition();
};

// The elements or the controllers of the background definition. The engine reports them
// when it shows a definition, whose own values the "bgs" rows then follow.
class MDebugBGItemList : public MDebugListNode
{
public:
    MDebugBGItemList(MDebugBGs* parent, ListType kind);
    void itemAdded(int position, int first, int count) override;

private:
    MDebugBGs* m_backgrounds;
};

class MDebugBGList : public MDebugBGItemList
{
public:
    explicit MDebugBGList(MDebugBGs* parent);

protected:
    MDebugChild* makeRow(unsigned element) override;
};

class MDebugBGCtrlList : public MDebugBGItemList
{
public:
    explicit MDebugBGCtrlList(MDebugBGs* parent);

protected:
    MDebugChild* makeRow(unsigned controller) override;
};

// A node shown by a watched name of its own (field nameField of its category).
class MDebugNamedNode : public MDebugRowNode
{
public:
    template <std::size_t N>
    MDebugNamedNode(Type type, MDebugParent* parent, const MDebugRow (&rows)[N], const MDebugIndexes& at,
                    unsigned nameField)
        : MDebugRowNode(type, parent, rows, at)
        , m_name(at.item(nameField))
    {
    }
    ~MDebugNamedNode() override;
    QString displayName() const override;

    const MDebugData& nameRecord() const { return m_name; }

private:
    MDebugData m_name;
};

// A background element (category 22), shown by its name.
class MDebugBG : public MDebugNamedNode
{
public:
    MDebugBG(MDebugParent* parent, unsigned index);
};

// A background controller (category 23), shown by its name.
class MDebugBGCtrl : public MDebugNamedNode
{
public:
    MDebugBGCtrl(MDebugParent* parent, unsigned index);
};
