/*
 * Stores one typed value of a key-value line in a QVariant and reads it back in other shapes.
 * Incoming values pass through convertFrom, which settles the stored form: pairs become points,
 * longer vectors become lists, keywords become unsigned numbers. The as... readers then work from
 * that form and fill in missing list entries. The constructor also links the node into the tree by
 * walking back over the preceding nodes, so these must already be linked.
 */
#include "valuecode.h"

#include "kv/code/parentcode.h"

#include <QDate>

namespace KV {
namespace {

// Lets readers accept lists shorter than they need: for the list [7], index 1 gives `missing`. The
// index must not be negative, since only the upper end is checked.
QVariant element(const QVariantList& list, int i, const QVariant& missing)
{
    return i < list.size() ? list.at(i) : missing;
}

// A pair given as a point or as a list of its two numbers.
QPointF pointFOf(const QVariant& value)
{
    // A value that is no list is left to QVariant's own conversion, which turns an integer point
    // into a real one but gives (0, 0) for a plain number.
    if (value.type() != QVariant::List)
        return value.toPointF();
    const QVariantList l = value.toList();
    return QPointF(element(l, 0, 0).toDouble(), element(l, 1, 0).toDouble());
}

QPoint pointOf(const QVariant& value)
{
    if (value.type() != QVariant::List)
        return value.toPoint();
    const QVariantList l = value.toList();
    return QPoint(element(l, 0, 0).toInt(), element(l, 1, 0).toInt());
}

// The space is added between parts even without a separator: "1" and "2" become "1, 2" with a
// comma and "1 2" with a null separator.
QString joined(const QStringList& parts, const QChar& separator)
{
    QString out;
    for (const QString& part : parts) {
        if (!out.isEmpty()) {
            if (!separator.isNull())
                out += separator;
            out += QLatin1Char(' ');
        }
        out += part;
    }
    return out;
}

} // namespace

// convertFrom is virtual, but during construction the call reaches this class's version, so an
// override in a derived class has no effect on the initial value.
ValueCode::ValueCode(Type kind, const QTextBlock& block, CodeNode* preceding, const QVariant& value)
    : CodeNode(CodeNode::Value, block, preceding), m_kind(kind), m_value(convertFrom(kind, value))
{
    // The nearest header or value line decides the place. Directly after a header the node becomes
    // its first child; after a value it goes right behind that value under the same parent, or
    // gets no parent here if that value has none. An animation or the root ends the search without
    // linking, and nodes of other types are stepped over.
    for (CodeNode* n = preceding; n; n = n->previous()) {
        if (n->type() == CodeNode::Group) {
            static_cast<ParentCode*>(n)->insertChild(this, 0);
            return;
        }
        if (n->type() == CodeNode::Value) {
            if (ParentCode* p = n->parent())
                p->insertChild(this, unsigned(p->childIndex(n) + 1));
            return;
        }
        if (n->type() == CodeNode::Animation || n->type() == CodeNode::Root)
            return;
    }
}

ValueCode::~ValueCode()
{
    m_value = QVariant();
}

void ValueCode::valueChanged(const QVariant& value)
{
    m_value = convertFrom(m_kind, value);
    // The base class is handed the value as it came in, not the converted one stored above.
    CodeNode::valueChanged(value);
}

QVariant ValueCode::value() const
{
    // Keywords are kept as numbers, so the text is looked up at each call.
    if (m_kind == Keyword)
        return keywordToString(m_value.toUInt());
    return m_value;
}

void ValueCode::setValue(const QVariant& value)
{
    m_value = convertFrom(m_kind, value);
}

// Vectors of three or more and open-ended ones are stored as lists, and a lone number is wrapped,
// so 5 becomes [5]. The length is not checked against the kind: a two-entry list stays that way
// for FloatVec3. Kinds without a case, such as Bool, Date and Float, keep the value unchanged, and
// readers like asReal convert it when asked.
QVariant ValueCode::convertFrom(Type kind, const QVariant& value) const
{
    const bool isList = value.type() == QVariant::List;
    switch (kind) {
    case String:
    case File:
        return value.toString();
    case Keyword:
        return value.toUInt();
    case KeywordVector:
        return isList ? value : QVariantList{value.toUInt()};
    case FloatVec2:
        return value.type() == QVariant::PointF ? value : QVariant(pointFOf(value));
    case FloatVec3:
    case FloatVec4:
    case FloatVector:
        return isList ? value : QVariantList{value.toDouble()};
    case Int:
        return value.toInt();
    case IntVec2:
        return value.type() == QVariant::Point ? value : QVariant(pointOf(value));
    case IntVec3:
    case IntVec4:
    case IntVector:
        return isList ? value : QVariantList{value.toInt()};
    default:
        return value;
    }
}

QString ValueCode::asString(const ValueCode* node, Type kind, const QVariant& value,
                            const QChar& separator)
{
    // Text is passed through whatever the kind, so a value that is already written out is not
    // formatted twice.
    if (value.type() == QVariant::String)
        return value.toString();
    switch (kind) {
    case Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Date:
        return value.toDate().toString(Qt::ISODate);
    case Keyword:
        // Without a node there is nothing to name the keyword, so its number is written instead.
        return node ? node->keywordToString(value.toUInt()) : value.toString();
    case FloatVec2: {
        const QPointF p = pointFOf(value);
        // Six significant digits are kept, so 0.1234567 is written as 0.123457.
        return joined({QString::number(p.x(), 'g', 6), QString::number(p.y(), 'g', 6)}, separator);
    }
    case IntVec2: {
        const QPoint p = pointOf(value);
        return joined({QString::number(p.x()), QString::number(p.y())}, separator);
    }
    case FloatVec3:
    case FloatVec4:
    case FloatVector:
    case IntVec3:
    case IntVec4:
    case IntVector: {
        QStringList parts;
        for (const QVariant& v : value.toList())
            parts << v.toString();
        return joined(parts, separator);
    }
    default:
        return value.toString();
    }
}

bool ValueCode::isSingleValue() const
{
    switch (m_kind) {
    case String:
    case File:
    case Date:
    case Keyword:
    case KeywordVector:
    case Float:
    case Int:
        return true;
    default:
        return false;
    }
}

bool ValueCode::asBool() const
{
    return m_value.toBool();
}

int ValueCode::asInt() const
{
    return m_value.toInt();
}

unsigned ValueCode::asUInt() const
{
    return m_value.toUInt();
}

double ValueCode::asReal() const
{
    return m_value.toDouble();
}

QVector<int> ValueCode::asIntVector() const
{
    // Single values give a vector of one entry, so callers need not tell a scalar from a vector.
    if (isSingleValue())
        return {asInt()};
    QVector<int> out;
    if (m_value.type() == QVariant::List) {
        for (const QVariant& v : m_value.toList())
            out << v.toInt();
    }
    return out;
}

QVector<double> ValueCode::asRealVector() const
{
    QVector<double> out;
    if (isSingleValue())
        out << asReal();
    if (m_value.type() == QVariant::List) {
        for (const QVariant& v : m_value.toList())
            out << v.toDouble();
    }
    return out;
}

QVector<QVariant> ValueCode::asVector() const
{
    QVector<QVariant> out;
    if (isSingleValue())
        out << m_value;
    if (m_value.type() == QVariant::List) {
        for (const QVariant& v : m_value.toList())
            out << v;
    }
    return out;
}

// The stored form is tested before the kind, because setValueType can change the kind without
// converting the value. A scalar 4 gives (4, 0), and a list [4, 5, 6] gives (4, 5).
QPoint ValueCode::asPoint() const
{
    if (m_value.type() == QVariant::Point)
        return m_value.toPoint();
    if (isSingleValue())
        return QPoint(asInt(), 0);
    if (m_kind == IntVec2)
        return m_value.toPoint();
    const QVariantList l = m_value.toList();
    return QPoint(element(l, 0, 0).toInt(), element(l, 1, 0).toInt());
}

// Works as asPoint does, but also widens a stored integer point to a real one.
QPointF ValueCode::asPointF() const
{
    if (m_value.type() == QVariant::Point)
        return QPointF(m_value.toPoint());
    if (m_value.type() == QVariant::PointF)
        return m_value.toPointF();
    if (isSingleValue())
        return QPointF(asReal(), 0);
    if (m_kind == FloatVec2)
        return m_value.toPointF();
    const QVariantList l = m_value.toList();
    return QPointF(element(l, 0, 0).toDouble(), element(l, 1, 0).toDouble());
}

QSize ValueCode::asSize() const
{
    // Width and height are the x and y of asPoint, so a scalar 4 gives a size of 4 by 0.
    const QPoint p = asPoint();
    return QSize(p.x(), p.y());
}

QRect ValueCode::asRect() const
{
    if (m_value.type() == QVariant::Rect)
        return m_value.toRect();
    // The scalar becomes the left edge, and with the far corner at (-1, -1) the rectangle is not
    // valid.
    if (isSingleValue())
        return QRect(QPoint(asInt(), 0), QPoint(-1, -1));
    // The four numbers are two corners, not a position and a size, and QRect counts the far corner
    // as inside: [10, 20, 29, 39] is 20 wide and 20 high. Missing far corners default to -1, so an
    // empty list gives a null rectangle with zero width and height.
    const QVariantList l = m_value.toList();
    return QRect(QPoint(element(l, 0, 0).toInt(), element(l, 1, 0).toInt()),
                 QPoint(element(l, 2, -1).toInt(), element(l, 3, -1).toInt()));
}

} // namespace KV
