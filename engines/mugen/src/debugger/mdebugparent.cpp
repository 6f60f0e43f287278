/*
 * Owns a node's children, spreads refreshes and population down to them, and passes notifications
 * up parent by parent until an override answers. Without one they end at the top, except that
 * retarget sets the target itself.
 */
#include "mdebugparent.h"

#include "debugger/mdebugproxyparent.h"
#include "debugger/mdebugvalue.h"

MDebugParent::MDebugParent(Type type, MDebugParent* parent, std::unique_ptr<PopulateData> popData)
    : MDebugChild(type, parent)
    , m_popData(std::move(popData))
{
}

MDebugParent::~MDebugParent()
{
    destroy();
}

void MDebugParent::updateView()
{
    for (MDebugChild* child : qAsConst(m_items))
        child->updateView();
}

QString MDebugParent::itemName(int) const
{
    return QString();
}

bool MDebugParent::isEmulator() const
{
    return parent() && parent()->isEmulator();
}

void MDebugParent::populate(const PopulateData*, int first, int count)
{
    // Frees what a caller may have passed as data, so an override must build its children from it
    // before calling this.
    m_popData.reset();
    const QList<MDebugChild*>& children = items();
    // With 4 rows, first 2 and count 3 end at 4, so rows 2 and 3 are populated.
    const int end = count < 0 ? children.size() : qMin(children.size(), first + count);
    for (int row = qMax(first, 0); row < end; ++row) {
        if (MDebugParent* node = children.at(row)->asParent())
            node->populate(node->popData(), 0, -1);
    }
}

void MDebugParent::beginInsert(MDebugParent* node, int first, int last)
{
    if (parent())
        parent()->beginInsert(node, first, last);
}

void MDebugParent::endInsert()
{
    if (parent())
        parent()->endInsert();
}

void MDebugParent::beginRemove(MDebugParent* node, int first, int last)
{
    if (parent())
        parent()->beginRemove(node, first, last);
}

void MDebugParent::endRemove()
{
    if (parent())
        parent()->endRemove();
}

void MDebugParent::changed(MDebugChild* child)
{
    if (parent())
        parent()->changed(child);
}

void MDebugParent::retarget(MDebugProxyParent* proxy, MDebugParent* target)
{
    if (parent())
        parent()->retarget(proxy, target);
    else
        proxy->setTarget(target);
}

void MDebugParent::destroy()
{
    // Works on m_items, not items(), so a reference never disposes of its target's children. Each
    // child leaves the list before it is deleted.
    while (!m_items.isEmpty())
        deleteChild(m_items.takeLast());
}

void MDebugParent::deleteChild(MDebugChild* child)
{
    if (!child)
        return;
    if (MDebugValue* value = child->asValue())
        value->dispose();
    else
        delete child;
}
