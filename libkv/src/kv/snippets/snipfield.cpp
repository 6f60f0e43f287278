/*
 * Produces the XML pieces of a snippet field, with the escaping that the snippet writer shares.
 */
#include "snipfield.h"

SnipField::~SnipField() = default;

QString ComboSnipField::attr() const
{
    return QStringLiteral("value=\"%1\" value_title=\"%2\"").arg(escapedXml(values, true), escapedXml(titles, true));
}

QString escapedXml(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size());
    // One pass over the source, so the ampersand of a reference just written is not escaped again.
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else if (attribute && c == QLatin1Char('"'))
            out += QLatin1String("&quot;");
        else
            out += c;
    }
    return out;
}
