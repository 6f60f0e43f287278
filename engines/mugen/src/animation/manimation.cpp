#include "manimation.h"

#include "nodes/mdefine.h"

#include "kv/code/codedocument.h"
#include "kv/code/framecode.h"

#include <QVariant>

MAnimation::MAnimation(const QTextBlock& block, KV::CodeNode* preceding, int number)
    : KV::AnimationCode(block, preceding), m_number(number)
{
}

QString MAnimation::name() const
{
    return QString::number(m_number);
}

void MAnimation::setName(const QString& name)
{
    bool ok = false;
    const int number = name.trimmed().toInt(&ok);
    if (ok)
        change(QStringLiteral("[Begin Action %1]").arg(number));
}

void MAnimation::valueChanged(const QVariant& value)
{
    m_number = value.toInt();
    KV::AnimationCode::valueChanged(value);
}

unsigned MAnimation::loopStartFrame() const
{
    // The frame right after a "LoopStart" line; the first frame without one.
    unsigned row = 0;
    for (KV::CodeNode* n = next(); n && n->type() != Group && n->type() != Animation; n = n->next()) {
        if (n->type() == Frame)
            ++row;
        else if (n->type() == MDefine::DefineType && static_cast<MDefine*>(n)->id() == MDefine::LoopStart)
            return row;
    }
    return 0;
}

void MAnimation::insertFrame(unsigned int row, int copyOf)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    const KV::FrameCode* source = copyOf >= 0 ? frameAt(unsigned(copyOf)) : nullptr;
    const QString text = source ? source->block().text() : QStringLiteral("-1,0, 0,0, -1");
    if (row < frameCount())
        doc->insertBefore(frameAt(row), text, true);
    else if (frameCount())
        doc->insertAfter(frameAt(frameCount() - 1), text, true);
    else
        doc->insertAfter(this, text, true);
}

void MAnimation::addFrame(int copyOf)
{
    insertFrame(frameCount(), copyOf);
}
