#include "mclsnbox.h"

#include "parser/mcodefile.h"

#include "kv/code/codedocument.h"
#include "kv/code/rootcode.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

MCLSNBox::MCLSNBox(const QTextBlock& block, KV::CodeNode* preceding, BoxType kind, QRect rect,
                   KV::BoxDepth depth)
    : KV::ContactBoxCode(kind, block, preceding, rect), m_depth(depth)
{
}

QString MCLSNBox::text(BoxType kind, int index, const QRect& rect, const KV::BoxDepth& depth)
{
    QString line = QStringLiteral(" Clsn%1[%2] = %3, %4, %5, %6")
                       .arg(uint(kind))
                       .arg(index)
                       .arg(rect.left())
                       .arg(rect.top())
                       .arg(rect.right())
                       .arg(rect.bottom());
    if (depth != KV::BoxDepth(0, 0))
        line += QStringLiteral(", %1, %2").arg(depth.first).arg(depth.second);
    return line;
}

void MCLSNBox::write(const QRect& rect, const KV::BoxDepth& depth)
{
    static const QRegularExpression index(QStringLiteral("\\[\\s*(\\d+)\\s*\\]"));
    const QRegularExpressionMatch found = index.match(block().text());
    change(text(boxType(), found.hasMatch() ? found.captured(1).toInt() : 0, rect, depth));
}

void MCLSNBox::setRect(const QRect& rect)
{
    write(rect, m_depth);
}

bool MCLSNBox::setDepth(const KV::BoxDepth& depth)
{
    const KV::CodeDocument* doc = document();
    if (!doc || doc->root().version() >> 24 != MCodeFile::Velmora)
        return false;
    write(rect(), depth);
    return true;
}

void MCLSNBox::valueChanged(const QVariant& value)
{
    const QVariantList list = value.toList();
    if (list.size() == 4) {
        storeRect(list.at(1).toRect());
        m_depth = KV::BoxDepth(list.at(2).toInt(), list.at(3).toInt());
    }
    KV::ContactBoxCode::valueChanged(value);
}

QStringList MCLSNBox::propertyNames() const
{
    return {QStringLiteral("Rect")};
}

QVariant MCLSNBox::property(const QString& name) const
{
    return name == QLatin1String("Rect") ? QVariant(rect()) : QVariant();
}

void MCLSNBox::setProperty(const QString& name, const QVariant& value)
{
    if (name == QLatin1String("Rect"))
        setRect(value.toRect());
}
