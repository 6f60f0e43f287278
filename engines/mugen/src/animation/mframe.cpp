#include "mframe.h"

#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"

#include "kv/code/codedocument.h"

#include <QStringList>
#include <QVariant>

namespace {

// The nearest box list of the kinds in `kinds` above the line, within its animation.
KV::ContactBoxesCode* listAbove(KV::CodeNode* preceding, uint first, uint second)
{
    for (KV::CodeNode* n = preceding; n; n = n->previous()) {
        if (n->type() == KV::CodeNode::Animation || n->type() == KV::CodeNode::Group
            || n->type() == KV::CodeNode::Root)
            return nullptr;
        if (n->type() != MCLSNList::ListType)
            continue;
        auto* list = static_cast<MCLSNList*>(n);
        if (uint(list->boxType()) == first || uint(list->boxType()) == second)
            return list;
    }
    return nullptr;
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

MFrame::MFrame(const QTextBlock& block, KV::CodeNode* preceding, Properties properties)
    : KV::FrameCode(block, preceding, listAbove(preceding, 1, 5), listAbove(preceding, 2, 6)),
      m_properties(properties)
{
}

QString MFrame::text(const Properties& p)
{
    QStringList fields{QString::number(p.group), QString::number(p.image), QString::number(p.x),
                       QString::number(p.y), QString::number(p.time)};
    static const char* const flips[] = {"", "H", "V", "HV"};
    QString blend;
    if (p.blendMode == 2)
        blend = QStringLiteral("S");
    else if (p.blendMode == 1 && p.blendSource == 1.0 && p.blendDestination == 1.0)
        blend = QStringLiteral("A");
    else if (p.blendMode == 1 && p.blendSource == 1.0 && p.blendDestination == 0.5)
        blend = QStringLiteral("A1");
    else if (p.blendMode == 1)
        blend = QStringLiteral("AS%1D%2").arg(qRound(p.blendSource * 256)).arg(qRound(p.blendDestination * 256));
    const bool scaled = p.xScale != 1.0 || p.yScale != 1.0 || p.angle != 0;
    if (p.flip || !blend.isEmpty() || scaled)
        fields << QLatin1String(flips[p.flip & 3]);
    if (!blend.isEmpty() || scaled)
        fields << blend;
    if (scaled)
        fields << number(p.xScale) << number(p.yScale);
    if (p.angle != 0)
        fields << number(p.angle);
    return fields.join(QStringLiteral(", "));
}

void MFrame::write(const Properties& properties)
{
    change(text(properties));
}

void MFrame::valueChanged(const QVariant& value)
{
    if (value.canConvert<Properties>())
        m_properties = value.value<Properties>();
    KV::FrameCode::valueChanged(value);
}

QVariant MFrame::property(const QString& name) const
{
    switch (propertyNames().indexOf(name)) {
    case 0:
        return QStringLiteral("%1, %2").arg(m_properties.group).arg(m_properties.image);
    case 1:
        return offset();
    case 2:
        return delay();
    case 3:
        return scaleFactor();
    case 4:
        return angle();
    case 5:
        return flipFlags();
    default:
        return QVariant();
    }
}

void MFrame::setProperty(const QString& name, const QVariant& value)
{
    switch (propertyNames().indexOf(name)) {
    case 1:
        setOffset(value.toPoint());
        break;
    case 2:
        setDelay(value.toInt());
        break;
    case 3:
        setScaleFactor(value.toPointF());
        break;
    case 4:
        setAngle(value.toDouble());
        break;
    case 5:
        setFlipFlags(value.toUInt());
        break;
    default:
        break;
    }
}

KV::Sprite* MFrame::sprite() const
{
    return nullptr;
}

void MFrame::setSprite(KV::Sprite*)
{
}

int MFrame::offsetX() const
{
    return m_properties.x;
}

void MFrame::setOffsetX(int x)
{
    setOffset(QPoint(x, m_properties.y));
}

int MFrame::offsetY() const
{
    return m_properties.y;
}

void MFrame::setOffsetY(int y)
{
    setOffset(QPoint(m_properties.x, y));
}

QPoint MFrame::spriteOffset() const
{
    return QPoint();
}

QPoint MFrame::offset() const
{
    return QPoint(m_properties.x, m_properties.y);
}

void MFrame::setOffset(QPoint offset)
{
    Properties p = m_properties;
    p.x = offset.x();
    p.y = offset.y();
    write(p);
}

int MFrame::delay() const
{
    return m_properties.time;
}

void MFrame::setDelay(int delay)
{
    Properties p = m_properties;
    p.time = delay;
    write(p);
}

double MFrame::scaleX() const
{
    return m_properties.xScale;
}

void MFrame::setScaleX(double x)
{
    setScaleFactor(QPointF(x, m_properties.yScale));
}

double MFrame::scaleY() const
{
    return m_properties.yScale;
}

void MFrame::setScaleY(double y)
{
    setScaleFactor(QPointF(m_properties.xScale, y));
}

QPointF MFrame::scaleFactor() const
{
    return QPointF(m_properties.xScale, m_properties.yScale);
}

void MFrame::setScaleFactor(QPointF factor)
{
    Properties p = m_properties;
    p.xScale = factor.x();
    p.yScale = factor.y();
    write(p);
}

double MFrame::angle() const
{
    return m_properties.angle;
}

void MFrame::setAngle(double angle)
{
    Properties p = m_properties;
    p.angle = float(angle);
    write(p);
}

bool MFrame::flipFlag(Flip flag) const
{
    return (m_properties.flip & flag) == flag;
}

unsigned MFrame::flipFlags() const
{
    return m_properties.flip;
}

void MFrame::setFlipFlags(unsigned int flags)
{
    Properties p = m_properties;
    p.flip = quint8(flags & 3);
    write(p);
}

KV::FrameCode::Blend::Mode MFrame::blendMode() const
{
    return Blend::Mode(m_properties.blendMode);
}

void MFrame::setBlendMode(Blend::Mode mode)
{
    Blend b = blend();
    b.mode = mode;
    setBlend(b);
}

double MFrame::blendSource() const
{
    return m_properties.blendSource;
}

void MFrame::setBlendSource(double source)
{
    Blend b = blend();
    b.source = source;
    setBlend(b);
}

double MFrame::blendDestination() const
{
    return m_properties.blendDestination;
}

void MFrame::setBlendDestination(double destination)
{
    Blend b = blend();
    b.destination = destination;
    setBlend(b);
}

KV::FrameCode::Blend MFrame::blend() const
{
    Blend b;
    b.mode = blendMode();
    b.source = m_properties.blendSource;
    b.destination = m_properties.blendDestination;
    return b;
}

void MFrame::setBlend(Blend blend)
{
    Properties p = m_properties;
    // The line knows only addition and subtraction.
    p.blendMode = blend.mode == Blend::Subtraction ? 2 : blend.mode == Blend::None ? 0 : 1;
    p.blendSource = blend.source;
    p.blendDestination = blend.destination;
    write(p);
}

QString MFrame::contactBoxToString(QList<KV::ContactBoxCode*> boxes) const
{
    QStringList lines;
    for (KV::ContactBoxCode::BoxType kind : {KV::ContactBoxCode::Collision, KV::ContactBoxCode::Attack}) {
        QStringList kindLines;
        for (const KV::ContactBoxCode* box : qAsConst(boxes))
            if (box->boxType() == kind)
                kindLines << MCLSNBox::text(kind, kindLines.size(), box->rect());
        if (!kindLines.isEmpty())
            lines << QStringLiteral("Clsn%1: %2").arg(uint(kind)).arg(kindLines.size()) << kindLines;
    }
    return lines.join(QLatin1Char('\n'));
}

void MFrame::contactBoxFromString(const QString& text)
{
    if (KV::CodeDocument* doc = document())
        doc->insertBefore(this, text, true);
}

void MFrame::addContactBox(KV::ContactBoxCode::BoxType type, QRect rect)
{
    if (KV::ContactBoxesCode* list = contactBoxes(type))
        list->add(rect);
    else if (KV::CodeDocument* doc = document())
        doc->insertBefore(this, QStringLiteral("Clsn%1: 1\n").arg(uint(type)) + MCLSNBox::text(type, 0, rect), true);
}
