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
    if (!m_parent)
        return -1;
    // A refresh, the view and the names ask for the same rows again and again: a search per
    // question would make them quadratic in the number of siblings.
    const QList<MDebugChild*>& items = m_parent->items();
    if (m_rowHint < 0 || m_rowHint >= items.size() || items.at(m_rowHint) != this)
        m_rowHint = items.indexOf(const_cast<MDebugChild*>(this));
    return m_rowHint;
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
