#pragma once

#include "kv/kvglobal.h"

#include <QRegularExpression>

namespace KV {

// The pattern of every search: a QRegularExpression that can also find the last match
// before a point.
class KV_EXPORT RegExp : public QRegularExpression
{
public:
    using Match = QRegularExpressionMatch;
    using QRegularExpression::QRegularExpression;
    RegExp(const QRegularExpression& other) : QRegularExpression(other) {}

    // from >= 0: the first match at or after `from`. from < 0: the last match (overlapping
    // ones included) that starts before text.length() + from - 1; no match when none does.
    Match match(const QString& text, int from) const;

    // "%1".."%n" of `text` replaced by `captures` in one pass, so that a capture holding a
    // placeholder stays as it is; numbers without a capture stay as written.
    static QString fillCaptures(const QString& text, const QStringList& captures);
};

} // namespace KV
