/*
 * Presents an action of an animation file as an object whose edits are edits of the document's
 * text. Renaming, renumbering and adding frames all rewrite or insert lines; the stored number is
 * not touched by setNumber and follows only when valueChanged delivers it. The frames are looked
 * up again after an insertion, because the new line brings a new frame node.
 */
#include "manimation.h"

#include "animation/mclsnlist.h"
#include "animation/mframe.h"
#include "nodes/mnamedgroup.h"

#include "kv/code/codedocument.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

QString frameLine(int ticks)
{
    return QStringLiteral("-1,0, 0,0, %1").arg(ticks);
}

} // namespace

MAnimation::MAnimation(const QTextBlock& block, KV::CodeNode* preceding, int number)
    : KV::AnimationCode(block, preceding), m_number(number)
{
}

void MAnimation::setNumber(int number)
{
    change(QStringLiteral("[Begin Action %1]").arg(number));
}

int MAnimation::firstLine() const
{
    // Without a valid block there are no lines above to search, so the base class answers.
    return block().isValid() ? MNamedGroup::line(this) : KV::AnimationCode::firstLine();
}

QString MAnimation::name() const
{
    return MNamedGroup::name(this);
}

void MAnimation::setName(const QString& name)
{
    MNamedGroup::setName(this, name);
}

QString MAnimation::displayName() const
{
    const QString own = name();
    if (!own.isEmpty())
        return QStringLiteral("%1 - %2").arg(m_number).arg(own);
    return QCoreApplication::translate("MAnimation", "Animation %1").arg(m_number);
}

QVariant MAnimation::property(const QString& name) const
{
    const QVariant named = KV::AnimationCode::property(name);
    return named.isNull() ? QVariant(uint(m_number)) : named;
}

void MAnimation::setProperty(const QString& name, const QVariant& value)
{
    KV::AnimationCode::setProperty(name, value);
    if (name == QLatin1String("Identifier"))
        setNumber(value.toInt());
}

void MAnimation::valueChanged(const QVariant& value)
{
    // Stored before the base class handles the change, so number() is already the new one while
    // that runs.
    m_number = value.toInt();
    KV::AnimationCode::valueChanged(value);
}

unsigned MAnimation::loopStartFrame() const
{
    for (unsigned row = 0; row < frameCount(); ++row) {
        if (static_cast<const MFrame*>(frameAt(row))->checkExtraProperty(MFrame::LoopStart))
            return row;
    }
    // The same answer as for a flag on the first frame; callers cannot tell the two apart.
    return 0;
}

KV::FrameCode* MAnimation::insertFrame(unsigned int row, int ticks)
{
    KV::CodeDocument* doc = document();
    // A row at or past the end means appending; without a document addFrame returns null.
    if (row >= frameCount() || !doc)
        return addFrame(ticks);
    MCLSNList::insertAtLine(*doc, frameAt(row)->firstLine(), frameLine(ticks));
    // The new frame has taken over index `row`, and the one that was there is now at row + 1.
    return frameAt(row);
}

KV::FrameCode* MAnimation::addFrame(int ticks)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    const unsigned n = frameCount();
    // The cast gives both branches one pointer type.
    doc->insertAfter(n ? static_cast<KV::CodeNode*>(frameAt(n - 1)) : this, frameLine(ticks), true);
    return frameCount() ? frameAt(frameCount() - 1) : nullptr;
}
