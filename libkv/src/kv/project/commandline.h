#pragma once

#include "kv/kvglobal.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace KV {

// A program's argument template, split into arguments before anything is put into it, so
// that a replacement with blanks stays one argument and no shell ever reads it.
// Arguments are separated by runs of blanks; a double-quoted run (quotes removed) belongs
// to the argument it stands in, and "" alone is an empty argument. A placeholder is "%"
// followed by one or two digits, the longest that is there ("%12" is never "%1").
class KV_EXPORT CommandLine
{
public:
    CommandLine() = default;
    explicit CommandLine(const QString& text);

    // The placeholder numbers in order of first appearance, each once.
    QList<int> placeholders() const;
    // Replaces every whole placeholder of `number` by `text`, as plain text.
    void replace(int number, const QString& text);

    const QStringList& arguments() const { return m_arguments; }

private:
    QStringList m_arguments;
};

} // namespace KV
