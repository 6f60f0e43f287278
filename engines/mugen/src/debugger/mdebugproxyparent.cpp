/*
 * Answers rows and their names from the target, whose ownership stays unchanged.
 */
#include "mdebugproxyparent.h"

const QList<MDebugChild*>& MDebugProxyParent::items() const
{
    return m_target ? m_target->items() : MDebugParent::items();
}

QString MDebugProxyParent::itemName(int row) const
{
    return m_target ? m_target->itemName(row) : QString();
}
