/*
 * Records which line breaks a text uses and writes lines back with them. The parsing constructor
 * counts the three kinds and notes their order, then keeps the order only if the text mixes them.
 * join() replays that order or falls back to the most frequent break, which uniform() and apply()
 * use alone.
 */
#include "linebreaks.h"

#include <QTextBlock>
#include <QTextDocument>

namespace KV {
namespace {

QString breakOf(char code)
{
    switch (code) {
    case 'n':
        return QStringLiteral("\n");
    case 'r':
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\r\n");
    }
}

} // namespace

LineBreaks::LineBreaks() : m_common(QStringLiteral("\r\n")) {}

LineBreaks::LineBreaks(const QString& text)
{
    int counts[3] = {0, 0, 0};
    const char codes[3] = {'n', 'r', 'c'};
    const QChar* c = text.constData();
    const QChar* end = c + text.size();
    for (; c != end; ++c) {
        if (*c != QLatin1Char('\n') && *c != QLatin1Char('\r'))
            continue;
        int kind = *c == QLatin1Char('\n') ? 0 : 1;
        // A CR directly followed by LF is one break, so the LF is skipped here and not counted
        // again.
        if (kind == 1 && c + 1 != end && c[1] == QLatin1Char('\n')) {
            kind = 2;
            ++c;
        }
        ++counts[kind];
        m_each.append(codes[kind]);
    }
    // Starting from CRLF with a strict comparison lets it win ties and serve texts without breaks.
    // Counts of 2 LF, 2 CR and 1 CRLF give LF.
    int common = 2;
    for (int kind = 0; kind < 2; ++kind) {
        if (counts[kind] > counts[common])
            common = kind;
    }
    m_common = breakOf(codes[common]);
    if (counts[common] == m_each.size())
        m_each.clear();
}

LineBreaks LineBreaks::lineFeed()
{
    return LineBreaks(QStringLiteral("\n"));
}

QString LineBreaks::join(const QTextDocument& document, bool asRead) const
{
    // N blocks need N - 1 breaks; with another count the recorded order no longer fits the lines,
    // and at(line - 1) could run past its end.
    const bool each = asRead && m_each.size() == document.blockCount() - 1;
    QString text;
    text.reserve(document.characterCount() + document.blockCount());
    int line = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next(), ++line) {
        if (line > 0)
            text += each ? breakOf(m_each.at(line - 1)) : m_common;
        text += b.text();
    }
    return text;
}

LineBreaks LineBreaks::uniform() const
{
    LineBreaks breaks;
    breaks.m_common = m_common;
    return breaks;
}

QString LineBreaks::apply(const QString& text) const
{
    QString out = text;
    if (m_common != QLatin1String("\n"))
        out.replace(QLatin1Char('\n'), m_common);
    return out;
}

} // namespace KV
