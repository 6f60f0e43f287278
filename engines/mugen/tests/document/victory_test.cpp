// Pasted victory quotes below a numbered quote get the next numbers.
#include "document/documenttest.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace DocumentTest;

namespace {

// Drives the automatic numbering of victory quotes through a real document. Text is inserted at
// the start of a chosen line, the event loop runs once, and the resulting plain text is compared
// with what is expected. One test covers the renumbering and its undo. The parameterised cases
// cover pastes that must stay exactly as inserted.
const char* const quotes = "[Quotes]\nvictory1 = \"a\"\nvictory2 = \"b\"\n";

QString paste(Document& doc, int line, const QString& text)
{
    QTextCursor cursor(doc.findBlockByNumber(line));
    cursor.insertText(text);
    // Runs the work that the insertion left queued, so the text returned is the settled one.
    QCoreApplication::processEvents();
    return doc.toPlainText();
}

TEST(VictoryQuotes, PastedBelowANumberedQuote)
{
    Document doc(MCodeFile::StateFile, QString::fromUtf8(quotes));
    const QString pasted = QString::fromUtf8(quotes) + QStringLiteral("\"x\"\n\"y\"\n\"z\"");
    EXPECT_EQ(paste(doc, 3, QStringLiteral("\"x\"\n\"y\"\n\"z\"")),
              QString::fromUtf8(quotes) + QStringLiteral("victory3 = \"x\"\nvictory4 = \"y\"\nvictory5 = \"z\""));
    // A single undo takes back the numbering and leaves the raw paste, so the two must remain
    // separate undo steps.
    doc.undo();
    EXPECT_EQ(doc.toPlainText(), pasted);
}

struct StayCase
{
    const char* label;
    const char* text;
    int line;
    const char* pasted;
};

// Lets a failing case print its label instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const StayCase& c)
{
    return out << c.label;
}

class VictoryQuotesStay : public testing::TestWithParam<StayCase>
{
};

TEST_P(VictoryQuotesStay, Unchanged)
{
    const StayCase& c = GetParam();
    Document doc(MCodeFile::StateFile, QString::fromUtf8(c.text));
    QString expected = QString::fromUtf8(c.text);
    expected.insert(doc.findBlockByNumber(c.line).position(), QString::fromUtf8(c.pasted));
    EXPECT_EQ(paste(doc, c.line, QString::fromUtf8(c.pasted)), expected);
}

// Tests are named by index because the labels contain spaces, which test names may not. In the
// last case one line without a quote also keeps the quoted line before it from being numbered.
INSTANTIATE_TEST_SUITE_P(
    Document, VictoryQuotesStay,
    testing::Values(StayCase{"right below the header", "[Quotes]\n", 1, "\"x\"\n\"y\"\n\"z\""},
                    StayCase{"with a trailing line break", "[Quotes]\nvictory1 = \"a\"\n", 2, "\"x\"\n\"y\"\n"},
                    StayCase{"in another block", "[Data]\nlife = 1000\n", 2, "\"x\"\n\"y\"\n\"z\""},
                    StayCase{"two characters", "[Quotes]\nvictory1 = \"a\"\n", 2, "\"\""},
                    StayCase{"a line without a quote", "[Quotes]\nvictory1 = \"a\"\n", 2, "\"x\"\ny"}),
    [](const testing::TestParamInfo<StayCase>& info) { return std::to_string(info.index); });

} // namespace
