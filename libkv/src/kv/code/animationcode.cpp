/*
 * Ties an animation header in the text to the frame lines that follow it. Frames are claimed by
 * walking the node chain down to the next group or animation, and on destruction they go to the
 * nearest animation above within the same group. Membership changes pass through insertChild() and
 * removeChild(), which keep the parent link and the frame list in step and announce row changes.
 * Edits of the text itself go through the document or the frame instead.
 */
#include "animationcode.h"

#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"

namespace KV {

AnimationCode::AnimationCode(const QTextBlock& block, CodeNode* preceding)
    : ParentCode(Animation, block, preceding)
{
    insertRootChild(this);
    // A header typed inside an animation splits it.
    for (CodeNode* n = next(); n && n->type() != Group && n->type() != Animation; n = n->next()) {
        if (n->type() == Frame)
            insertChild(n, frameCount());
    }
}

AnimationCode::~AnimationCode()
{
    if (!m_frames.isEmpty()) {
        for (CodeNode* n = previous(); n && n->type() != Group; n = n->previous()) {
            if (n->type() == Animation) {
                auto* receiver = static_cast<AnimationCode*>(n);
                // insertChild() on the receiver detaches the frame from this animation, and the
                // loop relies on that to shrink m_frames. Taking the first and appending it keeps
                // the text order.
                while (!m_frames.isEmpty())
                    receiver->insertChild(m_frames.first(), receiver->childCount());
                break;
            }
        }
    }
    // Frames without a receiver only lose their parent; they are not deleted here.
    while (!m_frames.isEmpty())
        removeChild(m_frames.last());
}

FrameCode* AnimationCode::frameAt(unsigned int row) const
{
    return row < frameCount() ? m_frames.at(int(row)) : nullptr;
}

int AnimationCode::indexOfFrame(const FrameCode* frame) const
{
    return m_frames.indexOf(const_cast<FrameCode*>(frame));
}

QString AnimationCode::code() const
{
    return selectAll().selectedText().trimmed();
}

void AnimationCode::setCode(const QString& text)
{
    CodeDocument* doc = document();
    if (!doc)
        return;
    doc->insertOnCursor(text.trimmed() + QStringLiteral("\n\n"), selectAll());
}

void AnimationCode::removeFrame(unsigned int row)
{
    if (FrameCode* frame = frameAt(row))
        frame->remove(true);
}

int AnimationCode::lastLine() const
{
    const CodeDocument* doc = document();
    if (!doc)
        return -1;
    for (CodeNode* n = next(); n; n = n->next()) {
        if (n->type() == Group || n->type() == Animation)
            return n->firstLine() - 1;
    }
    return doc->lineCount();
}

unsigned AnimationCode::childCount() const
{
    return frameCount();
}

int AnimationCode::childIndex(CodeNode* node) const
{
    // Compared as nodes: `node` may be a frame that is being destroyed.
    for (int row = 0; row < m_frames.size(); ++row) {
        if (static_cast<CodeNode*>(m_frames.at(row)) == node)
            return row;
    }
    return -1;
}

CodeNode* AnimationCode::childAt(unsigned int row) const
{
    return m_frames.isEmpty() ? nullptr : m_frames.value(int(row));
}

void AnimationCode::insertChild(CodeNode* node, unsigned int row)
{
    if (node->type() != Frame)
        return;
    detach(node);
    setParentOf(node, this);
    // The row is clamped after detach(), which may have shortened this very list: moving one of
    // three frames to row 3 ends at row 2.
    const int at = qMin(int(row), m_frames.size());
    beginInsert(this, at);
    m_frames.insert(at, static_cast<FrameCode*>(node));
    endInsert();
}

void AnimationCode::removeChild(CodeNode* node)
{
    setParentOf(node, nullptr);
    const int row = childIndex(node);
    if (row < 0)
        return;
    beginRemove(this, row);
    m_frames.removeAt(row);
    endRemove();
}

QStringList AnimationCode::propertyNames() const
{
    return NamedCode::propertyNames() << QStringLiteral("Identifier");
}

} // namespace KV
