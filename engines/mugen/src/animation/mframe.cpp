/*
 * Turns a frame's values into its text line and edits what hangs on the frame. The setters for
 * values copy the record, alter it and pass it to setProperties(), which stores it and rewrites
 * the line if the difference exceeds small tolerances; a re-parse hands values back through
 * valueChanged(). Flag lines and box lists are not stored: they are looked up by walking the nodes
 * above the frame, and changing them means inserting or removing lines in the document. Access by
 * property name works through positions in the name list, so that list and the two switches must
 * keep the same order.
 */
#include "mframe.h"

#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"
#include "animation/mclsnexchange.h"
#include "nodes/mdefine.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codedocument.h"
#include "kv/media/sprite.h"
#include "kv/media/sprites.h"
#include "kv/media/subitem.h"
#include "kv/project/project.h"

#include <QStringList>
#include <QVariant>

#include <cmath>

namespace {

// Both tables are indexed by ExtraPropertyType, so they must keep the order of that enum.
const char* const flagLines[] = {"LoopStart", "Interpolate Blend", "Interpolate Offset",
                                 "Interpolate Scale", "Interpolate Angle"};
const unsigned flagKinds[] = {MDescriptorIds::Word::LoopStart, MDescriptorIds::Word::Blend,
                              MDescriptorIds::Word::Offset, MDescriptorIds::Word::Scale,
                              MDescriptorIds::Word::Angle};

// The end of the lines that belong to a frame when walking up from it.
bool endsFrameRegion(const KV::CodeNode* node)
{
    const KV::CodeNode::Type type = node->type();
    return type == KV::CodeNode::Frame || type == KV::CodeNode::Animation || type == KV::CodeNode::Group
           || type == KV::CodeNode::Root;
}

bool sameScale(double a, double b)
{
    // The relative test below would demand exact equality when one side is 0, so zero gets an
    // absolute limit.
    if (a == 0 || b == 0)
        return std::fabs(a - b) <= 1e-12;
    // The limit scales with the smaller value: 0.5 and 0.5 + 1e-13 differ by 0.1 after the factor,
    // which is below 0.5, so they count as equal.
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

// True when the two records write the same line.
bool sameLine(const MFrame::Properties& a, const MFrame::Properties& b)
{
    return a.group == b.group && a.index == b.index && a.x == b.x && a.y == b.y && a.ticks == b.ticks
           && a.flip == b.flip && a.blend.mode == b.blend.mode
           && std::fabs(a.blend.source - b.blend.source) <= 0.005
           && std::fabs(a.blend.destination - b.blend.destination) <= 0.005 && sameScale(a.xScale, b.xScale)
           && sameScale(a.yScale, b.yScale) && std::fabs(a.angle - b.angle) <= 0.05;
}

QString number(double value)
{
    // Six significant digits without trailing zeros: 1.0 becomes "1" and a third becomes
    // "0.333333".
    return QString::number(value, 'g', 6);
}

QString blendField(const KV::FrameCode::Blend& blend, bool scaledOrTurned)
{
    switch (blend.mode) {
    case KV::FrameCode::Blend::None:
        // The fields of a line go by position, so an unused blend still needs its comma when a
        // scale or angle follows.
        return scaledOrTurned ? QStringLiteral(", ") : QString();
    case KV::FrameCode::Blend::Subtraction:
        return QStringLiteral(", S");
    case KV::FrameCode::Blend::Addition:
        if (blend.source == 1.0 && blend.destination == 1.0)
            return QStringLiteral(", A");
        if (blend.source == 1.0 && blend.destination == 0.5)
            return QStringLiteral(", A1");
        // The shares are written in 256ths, cut to whole numbers: source 0.5 and destination 0.25
        // give "AS128D64". The two short forms above need exact matches.
        return QStringLiteral(", AS%1D%2").arg(uint(blend.source * 256)).arg(uint(blend.destination * 256));
    default:
        return QString();
    }
}

} // namespace

MFrame::MFrame(const QTextBlock& block, KV::CodeNode* preceding, const Properties& properties)
    : KV::FrameCode(block, preceding), m_properties(properties)
{
    registerTypes();
}

void MFrame::registerTypes()
{
    // The initialiser of a local static runs once, so each frame's constructor can call this
    // without registering the types again.
    static const bool registered = [] {
        qRegisterMetaType<MFrame::Properties>("MFrame::Properties");
        qRegisterMetaType<KV::FrameCode::Blend>("MFrame::Blend");
        return true;
    }();
    Q_UNUSED(registered)
}

QString MFrame::text(const Properties& p)
{
    // Later fields force placeholders for the earlier ones. Group 10, index 2, offset 0,-5 and 4
    // ticks with only an angle of 90 give "10,2, 0,-5, 4, , , 1,1, 90": empty flip, empty blend
    // and a neutral scale in front of the angle.
    QString line = QStringLiteral("%1,%2, %3,%4, %5").arg(p.group).arg(p.index).arg(p.x).arg(p.y).arg(p.ticks);
    // An angle of up to 0.005 either way counts as none and is not written.
    const bool turned = std::fabs(p.angle) > 0.005;
    const bool scaled = p.xScale != 1.0 || p.yScale != 1.0;
    static const char* const flips[] = {", H", ", V", ", HV"};
    if (p.flip >= 1 && p.flip <= 3)
        line += QLatin1String(flips[p.flip - 1]);
    else if (p.flip == 0 && (turned || scaled || p.blend.mode != Blend::None))
        line += QStringLiteral(", ");
    line += blendField(p.blend, scaled || turned);
    if (scaled)
        line += QStringLiteral(", %1,%2").arg(number(p.xScale), number(p.yScale));
    else if (turned)
        line += QStringLiteral(", 1,1");
    if (turned)
        line += QStringLiteral(", ") + number(p.angle);
    return line;
}

void MFrame::setProperties(const Properties& properties)
{
    // Has to be compared before the record is overwritten. The new record is in place before
    // change() runs, so code that reads the frame during the rewrite sees the new values.
    const bool unchanged = sameLine(properties, m_properties);
    m_properties = properties;
    if (!unchanged)
        change(text(properties));
}

void MFrame::valueChanged(const QVariant& value)
{
    // A value of another type leaves the record as it was; the base class is told in either case.
    if (value.canConvert<Properties>())
        m_properties = value.value<Properties>();
    KV::FrameCode::valueChanged(value);
}

int MFrame::childIndex(KV::CodeNode*) const
{
    return -1;
}

MDefine* MFrame::extraProperty(ExtraPropertyType type) const
{
    // The check also keeps the index into flagKinds within its five entries.
    if (type > InterpolateAngle)
        return nullptr;
    for (KV::CodeNode* n = previous(); n && !endsFrameRegion(n); n = n->previous()) {
        if (n->type() == MDefine::DefineType && static_cast<MDefine*>(n)->id() == flagKinds[type])
            return static_cast<MDefine*>(n);
    }
    return nullptr;
}

void MFrame::setExtraProperty(ExtraPropertyType type, bool on)
{
    if (type > InterpolateAngle)
        return;
    MDefine* present = extraProperty(type);
    // Switching off a flag that is absent, or on one that is present, leaves the text alone, so a
    // flag line is not doubled.
    if (!on) {
        if (present)
            present->remove(true);
        return;
    }
    KV::CodeDocument* doc = document();
    if (present || !doc)
        return;
    // Above the frame's boxes, right below the line before them.
    KV::CodeNode* anchor = previous();
    // With "LoopStart", "Clsn2: 1" and a box line above the frame, the walk passes the box and the
    // header and stops at LoopStart, so the new flag line goes between LoopStart and the header.
    while (anchor && (anchor->type() == KV::CodeNode::HitBox || anchor->type() == MCLSNList::ListType))
        anchor = anchor->previous();
    const QString line = QLatin1String(flagLines[type]);
    if (anchor && anchor->type() != KV::CodeNode::Root)
        doc->insertAfter(anchor, line, true);
    else
        doc->insertAfter(nullptr, line, true);
}

QStringList MFrame::propertyNames() const
{
    // The names of the base class come first. The switches in property() and setProperty() rely on
    // there being seven of them, which puts BlendMode at 7 and the interpolation flags at 8 to 11.
    static const QStringList names = KV::FrameCode::propertyNames()
                                     << QStringLiteral("BlendMode") << QStringLiteral("InterpolateBlend")
                                     << QStringLiteral("InterpolateOffset") << QStringLiteral("InterpolateScale")
                                     << QStringLiteral("InterpolateAngle");
    return names;
}

QVariant MFrame::property(const QString& name) const
{
    // An unknown name gives -1, which ends in the default case and an invalid QVariant.
    const int which = propertyNames().indexOf(name);
    switch (which) {
    case 0:
        return QVariant::fromValue(KV::SubItem{m_properties.group, m_properties.index});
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
    case 6:
        return checkExtraProperty(LoopStart);
    case 7:
        return QVariant::fromValue(blend());
    case 8:
    case 9:
    case 10:
    case 11:
        // Positions 8 to 11 map to the flag types 1 to 4, InterpolateBlend to InterpolateAngle.
        // LoopStart, type 0, has its own case above.
        return checkExtraProperty(ExtraPropertyType(which - 7));
    default:
        return QVariant();
    }
}

void MFrame::setProperty(const QString& name, const QVariant& value)
{
    const int which = propertyNames().indexOf(name);
    Properties p = m_properties;
    switch (which) {
    case 0: {
        const KV::SubItem item = value.value<KV::SubItem>();
        // Group and index change together in one rewrite, so the line never names a mix of the old
        // and the new sprite.
        p.group = item.group;
        p.index = item.number;
        setProperties(p);
        break;
    }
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
    case 6:
        setExtraProperty(LoopStart, value.toBool());
        break;
    case 7: {
        QVariant converted = value;
        const bool ok = converted.convert(qMetaTypeId<Blend>());
        // A value that does not convert to a blend resets the frame to no blending with full
        // shares, instead of keeping the old blend.
        setBlend(ok ? converted.value<Blend>() : Blend{Blend::None, 1.0, 1.0});
        break;
    }
    case 8:
    case 9:
    case 10:
    case 11:
        setExtraProperty(ExtraPropertyType(which - 7), value.toBool());
        break;
    default:
        break;
    }
}

KV::Sprite* MFrame::sprite() const
{
    // The sprite is looked up anew on each call, so it follows changes of the frame's numbers. A
    // missing document, project or sprite archive gives null, as does a pair the archive lacks.
    const KV::CodeDocument* doc = document();
    KV::Project* project = doc ? doc->project() : nullptr;
    auto* sprites = project ? dynamic_cast<KV::Sprites*>(project->file(1)) : nullptr;
    if (!sprites)
        return nullptr;
    const int found = sprites->find(0, QVariant::fromValue(KV::SubItem{m_properties.group, m_properties.index}));
    return found < 0 ? nullptr : sprites->at(unsigned(found));
}

void MFrame::setSprite(KV::Sprite* sprite)
{
    KV::SubItem item;
    // A null sprite, or one whose identifier does not parse as group and number, leaves the frame
    // untouched.
    if (!sprite || !KV::SubItem::parse(sprite->property(QStringLiteral("Identifier")).toString(), item))
        return;
    Properties p = m_properties;
    p.group = item.group;
    p.index = item.number;
    setProperties(p);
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
    const KV::Sprite* own = sprite();
    // Without a sprite the frame's own offset stands alone. With a frame offset of 3,4 and a
    // sprite offset of 10,20 the result is 13,24.
    return own ? offset() + own->offset() : offset();
}

QPoint MFrame::offset() const
{
    return QPoint(m_properties.x, m_properties.y);
}

void MFrame::setOffset(QPoint offset)
{
    // setOffsetX() and setOffsetY() come through here with the other coordinate unchanged, so
    // moving both axes at once costs a single rewrite of the line.
    Properties p = m_properties;
    p.x = offset.x();
    p.y = offset.y();
    setProperties(p);
}

int MFrame::delay() const
{
    return m_properties.ticks;
}

void MFrame::setDelay(int delay)
{
    Properties p = m_properties;
    p.ticks = delay;
    setProperties(p);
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
    setProperties(p);
}

double MFrame::angle() const
{
    return m_properties.angle;
}

void MFrame::setAngle(double angle)
{
    Properties p = m_properties;
    // The record holds a float, so a value such as 0.1 reads back as a slightly different double.
    p.angle = float(angle);
    setProperties(p);
}

bool MFrame::flipFlag(Flip flag) const
{
    // The flags are bits: text() writes 1 as H, 2 as V and 3 as HV, so a frame flipped both ways
    // answers yes for either one.
    return (m_properties.flip & flag) != 0;
}

unsigned MFrame::flipFlags() const
{
    return m_properties.flip;
}

void MFrame::setFlipFlags(unsigned int flags)
{
    Properties p = m_properties;
    // Only the low eight bits are kept: 0x101 is stored as 1.
    p.flip = quint8(flags & 0xFF);
    setProperties(p);
}

KV::FrameCode::Blend::Mode MFrame::blendMode() const
{
    return m_properties.blend.mode;
}

void MFrame::setBlendMode(Blend::Mode mode)
{
    // The shares stay in the record when the mode changes, but the line carries them only for
    // Addition; see blendField().
    Blend b = blend();
    b.mode = mode;
    setBlend(b);
}

double MFrame::blendSource() const
{
    return m_properties.blend.source;
}

void MFrame::setBlendSource(double source)
{
    Blend b = blend();
    b.source = source;
    setBlend(b);
}

double MFrame::blendDestination() const
{
    return m_properties.blend.destination;
}

void MFrame::setBlendDestination(double destination)
{
    Blend b = blend();
    b.destination = destination;
    setBlend(b);
}

KV::FrameCode::Blend MFrame::blend() const
{
    return m_properties.blend;
}

void MFrame::setBlend(Blend blend)
{
    Properties p = m_properties;
    p.blend = blend;
    setProperties(p);
}

MCLSNList* MFrame::listAbove(unsigned kind, bool isDefault) const
{
    // Walking upwards makes the nearest match win when several lists of the same kind and state
    // stand above the frame.
    for (KV::CodeNode* n = previous(); n && !endsFrameRegion(n); n = n->previous()) {
        if (n->type() != MCLSNList::ListType)
            continue;
        auto* list = static_cast<MCLSNList*>(n);
        if (list->kind() == kind && list->isDefault() == isDefault)
            return list;
    }
    return nullptr;
}

KV::ContactBoxesCode* MFrame::contactBoxes(KV::ContactBoxCode::BoxType type) const
{
    // Only the kind is taken from the type; its default bit plays no part. The frame's own list
    // wins even if a default list stands nearer.
    const unsigned kind = (type & KV::ContactBoxCode::Attack) ? 1 : 2;
    MCLSNList* own = listAbove(kind, false);
    return own ? own : listAbove(kind, true);
}

KV::ContactBoxCode* MFrame::append(unsigned kind, const QRect& rect, AppendMode mode)
{
    KV::CodeDocument* doc = document();
    if (!doc)
        return nullptr;
    auto* current = static_cast<MCLSNList*>(contactBoxes(KV::ContactBoxCode::BoxType(kind)));
    // CurrentList counts as not default here, so when the frame has no list of the kind, a list of
    // the frame alone is created.
    const bool wantDefault = mode == DefaultList;
    // contactBoxes() prefers the frame's own list. If a default list is wanted and both exist, the
    // current one does not match and the exact lookup finds the other.
    MCLSNList* list = current && (mode == CurrentList || current->isDefault() == wantDefault)
                          ? current
                          : listAbove(kind, wantDefault);
    if (list)
        return list->add(rect);

    // The outer change ties the new header and the change made inside add() together. The header
    // starts at 0 because add() numbers the box from the count it finds and then rewrites the
    // header to 1.
    doc->beginChange();
    const QString header = QStringLiteral("Clsn%1%2: 0").arg(kind).arg(wantDefault ? QStringLiteral("Default") : QString());
    // Attack boxes go above the collision boxes, both above the frame's flag lines.
    KV::ContactBoxesCode* collision = kind == 1 ? contactBoxes(KV::ContactBoxCode::Collision) : nullptr;
    if (collision)
        doc->insertBefore(static_cast<MCLSNList*>(collision), header, true);
    else
        MCLSNList::insertAtLine(*doc, firstLine(), header);
    // The list exists only once the inserted header has been parsed, so it is looked up again. If
    // no list is found, null is returned, and the change is still closed.
    list = listAbove(kind, wantDefault);
    KV::ContactBoxCode* box = list ? list->add(rect) : nullptr;
    doc->endChange();
    return box;
}

KV::ContactBoxCode* MFrame::appendCLSN1(const QRect& rect, AppendMode mode)
{
    return append(1, rect, mode);
}

KV::ContactBoxCode* MFrame::appendCLSN2(const QRect& rect, AppendMode mode)
{
    return append(2, rect, mode);
}

void MFrame::addContactBox(KV::ContactBoxCode::BoxType type, QRect rect)
{
    // Bit 4 picks the list and the low bits the kind: 5 goes to Clsn1Default, 6 to Clsn2Default. A
    // type with neither low bit adds nothing, and bit 1 wins if both are set.
    const AppendMode mode = (type & 4) ? DefaultList : FrameList;
    if (type & 1)
        appendCLSN1(rect, mode);
    else if (type & 2)
        appendCLSN2(rect, mode);
}

QString MFrame::contactBoxToString(QList<KV::ContactBoxCode*> boxes) const
{
    // Clsn1, Clsn2, Clsn1Default, Clsn2Default.
    QList<QRect> groups[4];
    for (const KV::ContactBoxCode* box : qAsConst(boxes)) {
        // The cast is unchecked, so callers must pass only boxes of this engine. A box without a
        // list is grouped with the frame's own boxes.
        const auto* own = static_cast<const MCLSNBox*>(box);
        const MCLSNList* list = own->list();
        const bool isDefault = list && list->isDefault();
        groups[(box->boxType() == KV::ContactBoxCode::Attack ? 0 : 1) + (isDefault ? 2 : 0)] << box->rect();
    }
    QStringList lines;
    for (int g = 0; g < 4; ++g) {
        if (groups[g].isEmpty())
            continue;
        // Undoes the slot sum above: slot 3 gives 3 % 2 + 1 = 2 and is at least 2, hence
        // Clsn2Default.
        const unsigned kind = unsigned(g % 2 + 1);
        lines << MCLSNList::headerText(kind, g >= 2, unsigned(groups[g].size()));
        for (int i = 0; i < groups[g].size(); ++i)
            lines << MCLSNBox::text(kind, i, groups[g].at(i));
    }
    return lines.join(QLatin1Char('\n'));
}

void MFrame::contactBoxFromString(const QString& text)
{
    const MCLSNExchange exchange = MCLSNExchange::read(text);
    KV::CodeDocument* doc = document();
    if (!doc)
        return;
    doc->beginChange();
    for (int s = 0; s < 4; ++s) {
        // The sections use the same slots as contactBoxToString(). The list is always named
        // outright, not left to CurrentList, so boxes of the frame alone do not slip into a
        // default list. An empty section creates no header.
        for (const QRect& rect : exchange.sections[s])
            append(unsigned(s % 2 + 1), rect, s >= 2 ? DefaultList : FrameList);
    }
    doc->endChange();
}
