#include "mclsnlist.h"

#include "animation/mclsnbox.h"

#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"

MCLSNList::MCLSNList(const QTextBlock& block, KV::CodeNode* preceding,
                     KV::ContactBoxCode::BoxType kind)
    : KV::CodeNode(ListType, block, preceding), KV::ContactBoxesCode(kind)
{
}

KV::FrameCode* MCLSNList::parent() const
{
    return static_cast<KV::FrameCode*>(next(Frame, Animation | Group));
}

unsigned MCLSNList::count() const
{
    unsigned n = 0;
    for (KV::CodeNode* box = next(); box && box->type() == HitBox; box = box->next())
        ++n;
    return n;
}

KV::ContactBoxCode* MCLSNList::at(unsigned int row) const
{
    KV::CodeNode* box = next();
    for (unsigned i = 0; box && box->type() == HitBox; box = box->next(), ++i) {
        if (i == row)
            return static_cast<KV::ContactBoxCode*>(box);
    }
    return nullptr;
}

KV::ContactBoxCode::BoxType MCLSNList::lineKind() const
{
    return KV::ContactBoxCode::BoxType((uint(boxType()) - 1) % 4 + 1);
}

void MCLSNList::writeCount(unsigned count)
{
    static const char* const words[] = {"Clsn1", "Clsn2", nullptr, nullptr, "Clsn1Default", "Clsn2Default"};
    change(QStringLiteral("%1: %2").arg(QLatin1String(words[uint(boxType()) - 1])).arg(count));
}

KV::ContactBoxCode* MCLSNList::add(const QRect& rect)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    const unsigned n = count();
    doc->beginChange();
    const KV::CodeNode* last = n ? static_cast<const KV::CodeNode*>(at(n - 1)) : this;
    doc->insertAfter(last, MCLSNBox::text(lineKind(), int(n), rect), true);
    writeCount(n + 1);
    doc->endChange();
    return at(n);
}

void MCLSNList::removeAt(unsigned int row)
{
    KV::ContactBoxCode* box = at(row);
    KV::CodeDocument* doc = document();
    if (!box || !doc)
        return;
    const unsigned n = count();
    doc->beginChange();
    box->remove(false);
    writeCount(n - 1);
    doc->endChange();
}

void MCLSNList::clear()
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    // The nodes leave the chain only when the lines are parsed again.
    QList<KV::ContactBoxCode*> boxes;
    for (unsigned i = 0, n = count(); i < n; ++i)
        boxes << at(i);
    doc->beginChange();
    for (KV::ContactBoxCode* box : boxes)
        box->remove(false);
    writeCount(0);
    doc->endChange();
}
