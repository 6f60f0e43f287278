#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugchild.h"

#include <QList>

#include <memory>

class MDebugProxyParent;

// A node with children, which it owns. Notifications travel up to the root, which answers
// them.
class MDebugParent : public MDebugChild
{
public:
    // The creation data of a node's children; consumed by its first populate.
    class PopulateData
    {
    public:
        virtual ~PopulateData() = default;
    };

    MDebugParent(Type type, MDebugParent* parent, std::unique_ptr<PopulateData> popData = nullptr);
    ~MDebugParent() override;

    void updateView() override;
    MDebugParent* asParent() override { return this; }

    virtual const QList<MDebugChild*>& items() const { return m_items; }
    virtual QString itemName(int row) const;
    virtual bool isEmulator() const;
    // Builds the children from data once, then populates every child in first to
    // first + count - 1 (to the end for a negative count).
    virtual void populate(const PopulateData* data, int first, int count);
    virtual void beginInsert(MDebugParent* node, int first, int last);
    virtual void endInsert();
    virtual void beginRemove(MDebugParent* node, int first, int last);
    virtual void endRemove();
    virtual void changed(MDebugChild* child);
    // Points the reference at target (null: none); the root answers it, a model announcing
    // the rows shown under the reference.
    virtual void retarget(MDebugProxyParent* proxy, MDebugParent* target);

    // Disposes of every child, last row first.
    void destroy();
    // Disposes of a child the caller has taken out of the items: values are unhooked at once
    // and deleted through the event loop, other nodes deleted at once.
    static void deleteChild(MDebugChild* child);

    PopulateData* popData() const { return m_popData.get(); }

protected:
    // Appends child (made with this node as parent) to the items.
    void appendChild(MDebugChild* child) { m_items.append(child); }
    void insertItem(int row, MDebugChild* child) { m_items.insert(row, child); }
    MDebugChild* takeChild(int row) { return m_items.takeAt(row); }

private:
    QList<MDebugChild*> m_items;
    std::unique_ptr<PopulateData> m_popData;
};
