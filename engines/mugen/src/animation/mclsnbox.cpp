/*
 * Represents a box line and keeps its list consistent when the box is changed or removed. The
 * setters go through modify, which skips edits that would show no difference, then write, which
 * formats the line and replaces it in the document. The stored rectangle and depth change only
 * when valueChanged brings the new values back. Owner and neighbours are not stored but found by
 * walking the nodes, so they follow the text.
 */
#include "mclsnbox.h"

#include "animation/mclsnlist.h"
#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"

#include <QStringList>
#include <QVariant>

namespace {

// A node type that may stand between the boxes of a list: list() and nextBox() step over it.
const KV::CodeNode::Type DefineType = KV::CodeNode::Type(128);

} // namespace

MCLSNBox::MCLSNBox(const QTextBlock& block, KV::CodeNode* preceding, BoxType type, QRect rect,
                   KV::BoxDepth depth)
    : KV::ContactBoxCode(type, block, preceding, rect), m_depth(depth)
{
}

// Kind 1, index 0 and corners (-10, -80) and (10, 0) give "  Clsn1[0] = -10, -80, 10, 0".
QString MCLSNBox::text(unsigned kind, int index, const QRect& rect, const KV::BoxDepth& depth)
{
    QString line = QStringLiteral("  Clsn%1[%2] = %3, %4, %5, %6")
                       .arg(kind)
                       .arg(index)
                       .arg(rect.left())
                       .arg(rect.top())
                       .arg(rect.right())
                       .arg(rect.bottom());
    if (depth != KV::BoxDepth(0, 0))
        line += QStringLiteral(", %1, %2").arg(depth.first).arg(depth.second);
    return line;
}

MCLSNList* MCLSNBox::list() const
{
    for (KV::CodeNode* n = previous(); n; n = n->previous()) {
        if (n->type() == MCLSNList::ListType)
            return static_cast<MCLSNList*>(n);
        if (n->type() != HitBox && n->type() != DefineType)
            return nullptr;
    }
    return nullptr;
}

MCLSNBox* MCLSNBox::nextBox() const
{
    for (KV::CodeNode* n = next(); n; n = n->next()) {
        if (n->type() == HitBox)
            return static_cast<MCLSNBox*>(n);
        if (n->type() != DefineType)
            return nullptr;
    }
    return nullptr;
}

bool MCLSNBox::carriesDepth() const
{
    const KV::CodeDocument* doc = document();
    // The top byte of the root's version tells the engine.
    return doc && doc->root().version() >> 24 == MCodeFile::Velmora;
}

void MCLSNBox::write(int index, const QRect& rect, const KV::BoxDepth& depth)
{
    // For the other engines the depth becomes (0, 0), which text() leaves out of the line.
    change(text(boxType(), index, rect, carriesDepth() ? depth : KV::BoxDepth(0, 0)));
}

void MCLSNBox::writeIndex(int index)
{
    write(index, rect(), m_depth);
}

void MCLSNBox::modify(const QRect& rect, const KV::BoxDepth& depth)
{
    // A new depth alone counts as a change only where the file can hold it.
    if (rect == this->rect() && (!carriesDepth() || depth == m_depth))
        return;
    const MCLSNList* owner = list();
    // A box without a list, or one its list does not know, is written with index 0.
    write(owner ? qMax(0, owner->childIndex(this)) : 0, rect, depth);
}

void MCLSNBox::setRect(const QRect& rect)
{
    modify(rect, m_depth);
}

bool MCLSNBox::setDepth(const KV::BoxDepth& depth)
{
    if (!carriesDepth())
        return false;
    modify(rect(), depth);
    return true;
}

// Removing box 1 of 0 to 3 rewrites boxes 2 and 3 as 1 and 2, and the header with a count of 3.
void MCLSNBox::remove(bool withChildren)
{
    KV::CodeDocument* doc = document();
    MCLSNList* owner = list();
    if (!doc || !owner) {
        KV::ContactBoxCode::remove(withChildren);
        return;
    }
    doc->beginChange();
    // Collected first, so the walk along the nodes is over before any line is rewritten.
    QList<MCLSNBox*> after;
    for (MCLSNBox* box = nextBox(); box; box = box->nextBox())
        after << box;
    const int row = owner->childIndex(this);
    for (int i = 0; i < after.size(); ++i)
        after.at(i)->writeIndex(row + i);
    // This box is still in the list here, hence the - 1.
    const unsigned left = owner->count() - 1;
    // A header without boxes goes too. The qualified call runs the base version directly instead
    // of any override in the list class.
    if (left == 0)
        owner->KV::CodeNode::remove(false);
    else
        owner->change(MCLSNList::headerText(owner->kind(), owner->isDefault(), left));
    // Last: the node goes with its line.
    KV::ContactBoxCode::remove(withChildren);
    doc->endChange();
}

void MCLSNBox::valueChanged(const QVariant& value)
{
    const QVariantList list = value.toList();
    // Any other size leaves rectangle and depth as they are. The type, item 0, is not read here.
    if (list.size() == 4) {
        storeRect(list.at(1).toRect());
        m_depth = KV::BoxDepth(list.at(2).toInt(), list.at(3).toInt());
    }
    KV::ContactBoxCode::valueChanged(value);
}

QStringList MCLSNBox::propertyNames() const
{
    return QStringList();
}

QVariant MCLSNBox::property(const QString&) const
{
    return QVariant();
}

void MCLSNBox::setProperty(const QString&, const QVariant&)
{
}
