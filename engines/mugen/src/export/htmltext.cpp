#include "htmltext.h"

namespace HTMLText {

namespace {

struct KeySymbol
{
    const char* symbol;
    const char* element;
};

// Diagonals before the single directions they start with.
const KeySymbol Symbols[] = {
    {"UB", "<img src=\"images/ub.png\"/>"}, {"UF", "<img src=\"images/uf.png\"/>"},
    {"DB", "<img src=\"images/db.png\"/>"}, {"DF", "<img src=\"images/df.png\"/>"},
    {"U", "<img src=\"images/u.png\"/>"},   {"D", "<img src=\"images/d.png\"/>"},
    {"F", "<img src=\"images/f.png\"/>"},   {"B", "<img src=\"images/b2.png\"/>"},
    {"s", "<img src=\"images/s.png\">"},    {"a", "<img src=\"images/a.png\"/>"},
    {"b", "<img src=\"images/b.png\"/>"},   {"c", "<img src=\"images/c.png\"/>"},
    {"x", "<img src=\"images/x.png\"/>"},   {"y", "<img src=\"images/y.png\"/>"},
    {"z", "<img src=\"images/z.png\"/>"},
};

// The symbol at `at`, or null.
const KeySymbol* symbolAt(const QString& text, int at)
{
    for (const KeySymbol& key : Symbols) {
        const QLatin1String symbol(key.symbol);
        if (text.midRef(at, symbol.size()) == symbol)
            return &key;
    }
    return nullptr;
}

// The length of the hold and direction prefixes ('/' and '$', in any order) at `at` when a
// key follows them, else 0; `hold` tells whether '/' is among them.
int prefixAt(const QString& text, int at, bool& hold)
{
    int end = at;
    hold = false;
    while (end < text.size() && (text.at(end) == QLatin1Char('/') || text.at(end) == QLatin1Char('$')))
        hold |= text.at(end++) == QLatin1Char('/');
    return end > at && symbolAt(text, end) ? end - at : 0;
}

} // namespace

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString commandMarkup(const QString& notation)
{
    QString out;
    QString plain;
    for (int at = 0; at < notation.size();) {
        bool hold = false;
        const int prefix = prefixAt(notation, at, hold);
        const KeySymbol* key = symbolAt(notation, at + prefix);
        if (!key) {
            plain += notation.at(at++);
            continue;
        }
        out += escaped(plain).toLower();
        plain.clear();
        // A held key is its key image marked for the layout; the direction prefix shows nothing.
        QString element = QLatin1String(key->element);
        if (hold)
            element.insert(int(qstrlen("<img ")), QLatin1String("class=\"hold\" "));
        out += element;
        at += prefix + int(qstrlen(key->symbol));
    }
    return out + escaped(plain).toLower();
}

QString commandList(const QVector<MProject::CommandInfo>& commands, bool boldNames, bool horizontalLine)
{
    QString out;
    for (const MProject::CommandInfo& command : commands) {
        if (!command.included)
            continue;
        const QString name = escaped(command.name);
        out += boldNames ? QStringLiteral("<strong>%1</strong>").arg(name) : name;
        out += QLatin1String("<br/>");
        out += commandMarkup(command.command);
        out += QLatin1String(horizontalLine ? "<hr/>" : "<br/>");
    }
    return out;
}

} // namespace HTMLText
