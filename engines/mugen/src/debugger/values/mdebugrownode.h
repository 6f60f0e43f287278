#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/mdebugparent.h"

#include <iterator>

// Where a node's values live: the category and the indexes of their items. A node keeps its
// own and hands each child node the child's.
class MDebugIndexes : public MDebugParent::PopulateData
{
public:
    MDebugIndexes(unsigned category = 0, unsigned index = 0, unsigned subIndex1 = 0, unsigned subIndex2 = 0)
        : category(category)
        , index(index)
        , subIndex1(subIndex1)
        , subIndex2(subIndex2)
    {
    }
    // The item of the category's field with these indexes.
    MDebugData::Item item(unsigned field) const;

    unsigned category;
    unsigned index;
    unsigned subIndex1;
    unsigned subIndex2;
};

// One row of a node: a value of the node's category (its name and value type come from the
// data model's category table) or a child node with a name of its own.
struct MDebugRow
{
    using Make = MDebugChild* (*)(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row);

    // The field id in the node's category; -1 for a child node.
    int field;
    Make make;
    // A child node's name; null for values.
    const char* name = nullptr;
    // The kind of a plain value when its value type does not say it.
    MDebugChild::Type kind = MDebugChild::Root;
};

// A node whose rows a fixed table gives, built once at its first population.
class MDebugRowNode : public MDebugParent
{
public:
    template <std::size_t N>
    MDebugRowNode(Type type, MDebugParent* parent, const MDebugRow (&rows)[N], const MDebugIndexes& at)
        : MDebugRowNode(type, parent, rows, int(N), at)
    {
    }

    QString itemName(int row) const override;
    void populate(const PopulateData* data, int first, int count) override;

    const MDebugIndexes& indexes() const { return m_at; }

    // Row makers: a plain value, a value of class T (made with its item and parent), a
    // player reference.
    static MDebugChild* plain(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row);
    template <typename T>
    static MDebugChild* shown(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row)
    {
        return new T(at.item(unsigned(row.field)), parent);
    }
    static MDebugChild* player(MDebugParent* parent, const MDebugIndexes& at, const MDebugRow& row);
    // The kind a value of that item shows.
    static Type kindOf(MDebugData::Item item);

protected:
    // Announces and makes the table's rows.
    void buildRows();

private:
    MDebugRowNode(Type type, MDebugParent* parent, const MDebugRow* rows, int count, const MDebugIndexes& at);

    const MDebugRow* m_rows;
    int m_count;
    MDebugIndexes m_at;
};
