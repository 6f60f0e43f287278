/*
 * Keeps a box list header in step with the box lines under it. Nothing is cached: the boxes are
 * found by walking the nodes that follow the header, so the count, the row lookup and the
 * outline's children reflect the current text. Edits go through the document as text changes, and
 * the header is then rewritten from a fresh count. When a header disappears, its destructor has
 * the list above number the leftover boxes as its own.
 */
#include "mclsnlist.h"

#include "animation/mclsnbox.h"

#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"

#include <QTextCursor>
#include <QTimer>
#include <QVector>

namespace {

const KV::CodeNode::Type DefineType = KV::CodeNode::Type(128);

} // namespace

MCLSNList::MCLSNList(const QTextBlock& block, KV::CodeNode* preceding, KV::ContactBoxCode::BoxType type)
    : KV::ParentCode(ListType, block, preceding), KV::ContactBoxesCode(type)
{
}

MCLSNList::~MCLSNList()
{
    KV::CodeDocument* doc = document();
    const MCLSNList* above = doc && firstBox() ? listAbove() : nullptr;
    if (!above)
        return;
    // Not while the header line is being parsed away; and an undo or redo brings back
    // numbers that were written already, so it writes none.
    const QTextBlock header = above->block();
    // The block is kept rather than the node, since a re-parse may have replaced the node by the
    // time the timer fires. With the document as context, the call is dropped if the document is
    // destroyed first.
    QTimer::singleShot(0, doc, [doc, header] {
        KV::CodeNode* node = header.isValid() ? doc->nodeInBlock(header) : nullptr;
        if (node && node->type() == ListType && !doc->isRedoAvailable())
            static_cast<MCLSNList*>(node)->renumber();
    });
}

MCLSNList* MCLSNList::listAbove() const
{
    for (KV::CodeNode* n = previous(); n; n = n->previous()) {
        if (n->type() == ListType)
            return static_cast<MCLSNList*>(n);
        if (n->type() != HitBox && n->type() != DefineType)
            return nullptr;
    }
    return nullptr;
}

void MCLSNList::renumber()
{
    KV::CodeDocument* doc = document();
    QTextCursor join(doc);
    join.joinPreviousEditBlock();
    // Collected first: the lines are read again as they are written.
    QVector<MCLSNBox*> boxes;
    for (MCLSNBox* box = firstBox(); box; box = box->nextBox())
        boxes << box;
    for (int i = 0; i < boxes.size(); ++i)
        boxes.at(i)->writeIndex(i);
    updateCount();
    join.endEditBlock();
}

QString MCLSNList::headerText(unsigned kind, bool isDefault, unsigned count)
{
    return QStringLiteral("Clsn%1%2: %3").arg(kind).arg(isDefault ? QStringLiteral("Default") : QString()).arg(count);
}

void MCLSNList::insertAtLine(KV::CodeDocument& document, int line, const QString& text)
{
    QTextCursor cursor(&document);
    const QTextBlock block = document.findBlockByNumber(line);
    // A line past the end has no block; the newline then goes in front of the text, which becomes
    // the new last line.
    if (block.isValid()) {
        cursor.setPosition(block.position());
        document.insertOnCursor(text + QLatin1Char('\n'), cursor);
        return;
    }
    cursor.movePosition(QTextCursor::End);
    document.insertOnCursor(QLatin1Char('\n') + text, cursor);
}

KV::FrameCode* MCLSNList::parent() const
{
    auto* frame = static_cast<KV::FrameCode*>(next(Frame, Animation | Group));
    // The next frame counts as parent only if it picks this very list: a default list is passed
    // over when the frame also has a list of its own of that kind.
    return frame && frame->contactBoxes(boxType()) == this ? frame : nullptr;
}

MCLSNBox* MCLSNList::firstBox() const
{
    for (KV::CodeNode* n = next(); n; n = n->next()) {
        if (n->type() == HitBox)
            return static_cast<MCLSNBox*>(n);
        if (n->type() != DefineType)
            return nullptr;
    }
    return nullptr;
}

unsigned MCLSNList::count() const
{
    unsigned n = 0;
    for (const MCLSNBox* box = firstBox(); box; box = box->nextBox())
        ++n;
    return n;
}

KV::ContactBoxCode* MCLSNList::at(unsigned int row) const
{
    // A row past the end runs the walk out and gives null, as does an empty list.
    MCLSNBox* box = firstBox();
    for (unsigned i = 0; box && i < row; ++i)
        box = box->nextBox();
    return box;
}

KV::ContactBoxCode* MCLSNList::add(const QRect& rect)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    // Taken before the insert, the count is both the new box's number and its row: with two boxes
    // the line gets number 2, the header says 3 and at(2) is returned. An empty list inserts right
    // below its header.
    const unsigned n = count();
    doc->beginChange();
    const KV::CodeNode* anchor = n ? static_cast<const KV::CodeNode*>(at(n - 1)) : this;
    doc->insertAfter(anchor, MCLSNBox::text(kind(), int(n), rect), true);
    // Has to follow the insert, because a list that still counts no boxes would remove its own
    // header here.
    updateCount();
    doc->endChange();
    return at(n);
}

void MCLSNList::removeAt(unsigned int row)
{
    if (KV::ContactBoxCode* box = at(row))
        box->remove(false);
}

void MCLSNList::clear()
{
    if (KV::CodeDocument* doc = document())
        doc->insertOnCursor(QString(), selectAll());
}

void MCLSNList::updateCount()
{
    const unsigned n = count();
    if (n == 0)
        KV::CodeNode::remove(false);
    else
        change(headerText(kind(), isDefault(), n));
}

void MCLSNList::setDefault(bool on)
{
    if (isDefault() != on)
        change(headerText(kind(), on, count()));
}

int MCLSNList::lastLine() const
{
    const unsigned n = count();
    return n ? at(n - 1)->lineNo() : lineNo();
}

unsigned MCLSNList::childCount() const
{
    return count();
}

int MCLSNList::childIndex(KV::CodeNode* node) const
{
    int row = 0;
    for (const MCLSNBox* box = firstBox(); box; box = box->nextBox(), ++row) {
        if (box == node)
            return row;
    }
    return -1;
}

KV::CodeNode* MCLSNList::childAt(unsigned int row) const
{
    return at(row);
}
