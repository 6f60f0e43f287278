#include "regexp.h"

namespace KV {

RegExp::Match RegExp::match(const QString& text, int from) const
{
    if (from >= 0)
        return QRegularExpression::match(text, from);
    const int limit = text.length() + from - 1;
    Match last;
    int start = 0;
    while (start <= text.length()) {
        Match m = QRegularExpression::match(text, start);
        if (!m.hasMatch() || m.capturedStart() >= limit)
            break;
        last = m;
        start = m.capturedStart() + 1;
    }
    return last;
}

} // namespace KV
