/*
 * Adds a backward search to the regular expression class and fills numbered placeholders in
 * replacement texts. A backward search is a chain of forward searches that keeps the latest hit.
 */
#include "regexp.h"

#include <QStringList>

namespace KV {

RegExp::Match RegExp::match(const QString& text, int from) const
{
    if (from >= 0)
        return QRegularExpression::match(text, from);
    // With text "ababa", pattern "aba" and from -1 the limit is 3: hits at 0 and 2 pass, and the
    // one at 2 is returned.
    const int limit = text.length() + from - 1;
    Match last;
    int start = 0;
    while (start <= text.length()) {
        Match m = QRegularExpression::match(text, start);
        if (!m.hasMatch() || m.capturedStart() >= limit)
            break;
        last = m;
        // One past the hit's start, not its end, so that overlapping hits are found.
        start = m.capturedStart() + 1;
    }
    return last;
}

QString RegExp::fillCaptures(const QString& text, const QStringList& captures)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size() || !text.at(i + 1).isDigit()) {
            out += text.at(i);
            continue;
        }
        int end = i + 1;
        while (end < text.size() && text.at(end).isDigit())
            ++end;
        // The whole digit run is the number: with two captures "%12" stays as written.
        const int number = text.midRef(i + 1, end - i - 1).toInt();
        if (number < 1 || number > captures.size())
            out += text.midRef(i, end - i);
        else
            out += captures.at(number - 1);
        i = end - 1;
    }
    return out;
}

} // namespace KV
