/*
 * Converts a group and number pair to and from its comma-separated text.
 */
#include "subitem.h"

#include <QStringList>

namespace KV {

bool SubItem::parse(const QString& text, SubItem& out)
{
    // Empty parts are kept, so "1,,2" counts as three parts and is refused.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    if (parts.size() != 2)
        return false;
    bool ok = false;
    out.group = parts.at(0).trimmed().toInt(&ok);
    if (!ok)
        return false;
    out.number = parts.at(1).trimmed().toInt(&ok);
    return ok;
}

QString SubItem::toString() const
{
    return QStringLiteral("%1,%2").arg(group).arg(number);
}

} // namespace KV
