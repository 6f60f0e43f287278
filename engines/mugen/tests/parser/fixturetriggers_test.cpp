/*
 * Runs the trigger expression reader over the trigger lines of the fixtures' state and command
 * files and expects it to find nothing to report. triggerMessages walks the directory, reads each
 * matching line with one shared ParseState and gathers the messages, and the test then checks both
 * the number of lines and the empty list.
 */
#include "parser/parsestate.h"
#include "support/kvtest.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Every trigger line of the state and command files among the fixtures, checked against
// the shipped descriptor: the messages met, as "file:line: message".
QStringList triggerMessages(int& checked)
{
    // Reused for all lines; begin() sets it up for each expression, so the descriptor is loaded
    // only once.
    ParseState s;
    s.file.reset(new MCodeFile(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml"))));
    // Captures what follows the first equals sign: `Trigger10 = time = 0` gives ` time = 0`. A
    // commented-out trigger does not match, since only blanks may precede the word.
    static const QRegularExpression triggerLine(
        QStringLiteral("^\\s*trigger(?:all|\\d+)\\s*=(.*)$"), QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    QDirIterator it(KVTest::fixturePath(QString()), {QStringLiteral("*.cns"), QStringLiteral("*.st"),
                                                     QStringLiteral("*.cmd")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QStringList lines = QString::fromLatin1(KVTest::readFile(path)).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QRegularExpressionMatch m = triggerLine.match(lines[n]);
            if (!m.hasMatch())
                continue;
            // Adds to the caller's count without resetting it, so the caller has to start it at 0.
            ++checked;
            // All lines are read as version 0x02000000, whatever the definition file beside them
            // says.
            s.begin(m.captured(1), 0x02000000);
            s.reader->parseLogicExp(MOptionalValue::Required, false, StateContext);
            // An expression may end before the line does. The token left over is then added as a
            // report, so that it comes out with the others.
            if (s.reader->token() != MToken::EndOfLine)
                s.syntax.reports << QStringLiteral("error left over: ") + s.reader->tokenString();
            // Message and source line go in through one arg() call, so a percent sign followed by
            // a digit in the message is not taken for a placeholder.
            for (const QString& message : s.syntax.messages())
                out << QStringLiteral("%1:%2: %3 | %4")
                           .arg(QDir(KVTest::fixturePath(QString())).relativeFilePath(path))
                           .arg(n + 1)
                           .arg(message, lines[n].trimmed());
        }
    }
    return out;
}

TEST(FixtureTriggers, CheckCleanAgainstTheShippedDescriptor)
{
    int checked = 0;
    const QStringList messages = triggerMessages(checked);
    // Without this, a missing directory or a pattern that matches nothing would leave the message
    // list empty and pass.
    EXPECT_GT(checked, 1000);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace
