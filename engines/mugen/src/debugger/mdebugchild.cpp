#include "mdebugchild.h"

#include "debugger/mdebugparent.h"

QString MDebugChild::displayName() const
{
    return m_parent ? m_parent->itemName(row()) : QString();
}

void MDebugChild::notifyChange()
{
    if (m_parent)
        m_parent->changed(this);
}

int MDebugChild::row() const
{
    return m_parent ? m_parent->items().indexOf(const_cast<MDebugChild*>(this)) : -1;
}

QString debugName(const MDebugChild* node)
{
    QString result;
    if (!node || !node->parent())
        return result;
    for (;;) {
        const MDebugParent* parent = node->parent();
        const int row = node->row();
        if (parent->type() == MDebugChild::ArrayType)
            result.prepend(QStringLiteral("[%1]").arg(row));
        else
            result.prepend(parent->itemName(row).toLower());
        if (!parent->parent())
            return result;
        node = parent;
        if (!result.isEmpty() && node->type() != MDebugChild::ArrayType)
            result.prepend(QLatin1Char('.'));
    }
}
