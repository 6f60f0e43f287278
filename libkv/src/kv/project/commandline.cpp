/*
 * Turns a template into arguments once, in the constructor; the placeholder methods then work on
 * each finished argument and never split again. The text -o "%1" a"b c"d becomes three arguments:
 * -o, %1 and ab cd.
 */
#include "commandline.h"

#include <QRegularExpression>

namespace KV {

namespace {

const QRegularExpression& placeholderPattern()
{
    static const QRegularExpression pattern(QStringLiteral("%(\\d{1,2})"));
    return pattern;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

CommandLine::CommandLine(const QString& text)
{
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (const QChar c : text) {
        // A quote starts an argument even before a character follows, which is how "" yields an
        // empty one. Without the flag, the next blank would drop it.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inArgument = true;
        } else if (isBlank(c) && !quoted) {
            if (inArgument)
                m_arguments.append(argument);
            argument.clear();
            inArgument = false;
        } else {
            argument.append(c);
            inArgument = true;
        }
    }
    // An unclosed quote runs to the end.
    if (inArgument)
        m_arguments.append(argument);
}

QList<int> CommandLine::placeholders() const
{
    QList<int> numbers;
    for (const QString& argument : m_arguments) {
        QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(argument);
        while (it.hasNext()) {
            // Numbers are compared as integers, so "%01" and "%1" are the same placeholder.
            const int number = it.next().captured(1).toInt();
            if (!numbers.contains(number))
                numbers.append(number);
        }
    }
    return numbers;
}

void CommandLine::replace(int number, const QString& text)
{
    // The result is built beside the original, so inserted text is not searched within this call.
    // Replacing 1 by "x y" in "-o%1.%12" copies "-o", adds "x y", copies "." and puts "%12" back
    // unchanged.
    for (QString& argument : m_arguments) {
        QString result;
        int done = 0;
        QRegularExpressionMatchIterator it = placeholderPattern().globalMatch(argument);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            result += argument.midRef(done, match.capturedStart() - done);
            result += match.captured(1).toInt() == number ? text : match.captured();
            done = match.capturedEnd();
        }
        argument = result + argument.midRef(done);
    }
}

} // namespace KV
