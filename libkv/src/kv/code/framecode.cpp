/*
 * Places a new frame among its animation's children and works out where its lines begin. The
 * constructor walks the node chain backwards to find the parent and row; firstLine() later depends
 * on both, and on lineFrom() to step over nodes whose line is gone.
 */
#include "framecode.h"

#include "kv/code/animationcode.h"

namespace KV {
namespace {

// The line of `node`, or of the next node along the chain whose line still exists.
int lineFrom(const CodeNode* node)
{
    for (const CodeNode* n = node; n; n = n->next()) {
        if (n->block().isValid())
            return n->block().blockNumber();
    }
    return -1;
}

} // namespace

FrameCode::FrameCode(const QTextBlock& block, CodeNode* preceding) : ParentCode(Frame, block, preceding)
{
    for (CodeNode* n = preceding; n; n = n->previous()) {
        if (n->type() == Animation) {
            static_cast<AnimationCode*>(n)->insertChild(this, 0);
            return;
        }
        // The nearest earlier frame fixes the row: if it sits at row 1, this one goes in at 2. If
        // that frame has no parent, neither does this one.
        if (n->type() == Frame) {
            if (ParentCode* p = n->parent())
                p->insertChild(this, unsigned(p->childIndex(n) + 1));
            return;
        }
        if (n->type() == Group || n->type() == Root)
            return;
    }
}

int FrameCode::index() const
{
    return parent() ? parent()->childIndex(const_cast<FrameCode*>(this)) : -1;
}

int FrameCode::firstLine() const
{
    if (!parent())
        return ParentCode::firstLine();
    // Row 0 has no earlier frame to follow, so its range starts below the animation's header:
    // header 4 gives 5.
    if (index() <= 0) {
        const int header = lineFrom(parent());
        return header < 0 ? -1 : header + 1;
    }
    const CodeNode* frame = previous(Frame, 0);
    const int line = frame ? lineFrom(frame) : -1;
    return line < 0 ? -1 : line + 1;
}

QStringList FrameCode::propertyNames() const
{
    return {QStringLiteral("Identifier"), QStringLiteral("Offset"), QStringLiteral("Delay"),
            QStringLiteral("Scale"),      QStringLiteral("Angle"),  QStringLiteral("Flip"),
            QStringLiteral("LoopPoint")};
}

} // namespace KV
