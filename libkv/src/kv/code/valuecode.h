#pragma once

#include "kv/code/codenode.h"
#include "kv/code/namedcode.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QVariant>
#include <QVector>

namespace KV {

// A key-and-value line. The value is stored converted to the node's kind; the engine's
// value class writes the text form and names keywords.
class KV_EXPORT ValueCode : public CodeNode, public NamedCode
{
public:
    enum Type : quint32 {
        Unknown = 0,
        String = 3,
        Bool = 4,
        File = 5,
        Date = 6,
        Keyword = 7,
        KeywordVector = 8,
        Float = 9,
        FloatVec2 = 10,
        FloatVec3 = 11,
        FloatVec4 = 12,
        FloatVector = 13,
        Int = 14,
        IntVec2 = 15,
        IntVec3 = 16,
        IntVec4 = 17,
        IntVector = 18,
    };

    // Joins the group of the nearest earlier value or header line, if any.
    ValueCode(Type kind, const QTextBlock& block, CodeNode* preceding, const QVariant& value);
    ~ValueCode() override;

    Type valueType() const { return m_kind; }

    // Stores the value and notifies the parent and the outline.
    void valueChanged(const QVariant& value) override;

    // A keyword's text for Keyword, else the stored value.
    virtual QVariant value() const;
    // Stores the value only; the engine's class rewrites the line.
    virtual void setValue(const QVariant& value);
    virtual QString asString() const = 0;
    virtual bool asBool() const;
    virtual int asInt() const;
    virtual unsigned asUInt() const;
    virtual QVector<int> asIntVector() const;
    virtual double asReal() const;
    virtual QVector<double> asRealVector() const;
    virtual QVector<QVariant> asVector() const;
    virtual QPoint asPoint() const;
    virtual QPointF asPointF() const;
    virtual QSize asSize() const;
    virtual QRect asRect() const;
    virtual QString keywordToString(unsigned int keyword) const = 0;
    virtual QVariant convertFrom(Type kind, const QVariant& value) const;

    // The plain text of a value of `kind`; vectors are joined by `separator` (left out when
    // null) and a space. `node` names keywords and may be null.
    static QString asString(const ValueCode* node, Type kind, const QVariant& value,
                            const QChar& separator);

protected:
    const QVariant& storedValue() const { return m_value; }
    // For a line the parser re-read as another kind of value; the value is not converted.
    void setValueType(Type kind) { m_kind = kind; }

private:
    bool isSingleValue() const;

    Type m_kind;
    QVariant m_value;
};

} // namespace KV
