/*
 * Turns the callbacks of a parse into a list of text lines, in the order they arrive, so a test
 * can compare them with expected strings. messages() then picks out the errors, warnings and
 * deprecations by their prefix.
 */
#pragma once

#include "parser/mparsersyntax.h"

#include <QStringList>

#include <ostream>

// GoogleTest finds this overload by argument lookup and prints readable text when a comparison of
// strings fails.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Records every report of a parse as one line of text: "kind type start-end[ message]".
class RecordingSyntax : public MParserSyntax
{
public:
    void ok(TokenType type, unsigned start, unsigned end) override
    {
        reports << QStringLiteral("ok %1 %2-%3").arg(type).arg(start).arg(end);
    }
    void error(TokenType type, const QString& message, unsigned start, unsigned end) override
    {
        // The message is filled in last, so a "%1" inside it is kept as text and not taken for a
        // placeholder.
        reports << QStringLiteral("error %1 %2-%3 %4").arg(type).arg(start).arg(end).arg(message);
    }
    void warning(TokenType type, const QString& message, unsigned start, unsigned end) override
    {
        reports << QStringLiteral("warning %1 %2-%3 %4").arg(type).arg(start).arg(end).arg(message);
    }
    void deprecated(TokenType type, const QString& message, unsigned start, unsigned end) override
    {
        reports << QStringLiteral("deprecated %1 %2-%3 %4").arg(type).arg(start).arg(end).arg(message);
    }
    void parenthesis(bool opening, QChar character, unsigned column) override
    {
        // An opening "(" at column 4 is recorded as "+( 4", and a closing ")" at 9 as "-) 9".
        reports << QStringLiteral("%1%2 %3").arg(opening ? '+' : '-').arg(character).arg(column);
    }
    // Links are neither recorded nor kept.
    void link(KV::CodeLink*) override {}

    // The reports other than highlights and brackets.
    QStringList messages() const
    {
        QStringList out;
        for (const QString& report : reports)
            if (!report.startsWith(QLatin1String("ok ")) && !report.startsWith(QLatin1Char('+'))
                && !report.startsWith(QLatin1Char('-')))
                out << report;
        return out;
    }

    QStringList reports;
};
