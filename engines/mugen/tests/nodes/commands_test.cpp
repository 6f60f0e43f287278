// Command blocks, the command list node and the command list model over real and small
// command files.
#include "document/mcodedocument.h"
#include "nodes/mcommand.h"
#include "nodes/mcommandlist.h"
#include "nodes/mcommands.h"
#include "nodes/nodedocument.h"
#include "support/memoryarchive.h"

#include "kv/archive/filesystemarchive.h"
#include "support/kvtest.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks that a model of [Command] blocks stays in step with the text it is read from, through
// loading, moves, inserts, deletes, typed edits and undo. The fixture ties together a document, an
// MCommands model and two model testers, and its helpers read headers and names out of the plain
// text with their own patterns. expectModelFollowsText() then compares three views of the same
// commands: the text lines, the model rows and the single list node under the document root. The
// usual course is to load a text, change it through the model or a text cursor, and run that check
// again.
const QRegularExpression commandHeader(QStringLiteral("^\\s*\\[\\s*command\\s*\\]"),
                                       QRegularExpression::CaseInsensitiveOption);

// The document and the command model are raw pointers given up through release(), not deleted,
// while the testers belong to unique_ptr members. TearDown() therefore has to settle the order in
// which they go.
class CommandsTest : public testing::Test
{
protected:
    // The testers are attached while the document is still without text, so they also watch the
    // row changes that loading causes in each test.
    void SetUp() override
    {
        NodeTest::useResources();
        doc = new MCodeDocument(MCodeFile::CommandFile);
        for (const char* option : {"highlightCode", "parseCode", "modelCode"})
            doc->setOption(QString::fromLatin1(option), true);
        commands = new MCommands(doc);
        doc->registerNodeFile(commands, KV::CodeNode::Group, 12);
        using Tester = QAbstractItemModelTester;
        // In Fatal mode an inconsistent model or a wrong row signal ends the test program through
        // qFatal(), so every edit in these tests is checked even where no expectation follows it.
        listTester = std::make_unique<Tester>(commands, Tester::FailureReportingMode::Fatal);
        outlineTester = std::make_unique<Tester>(doc->model(), Tester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // The testers watch the two models and must go before those are released. Left to the
        // unique_ptr members they would live until the fixture's destructor, which runs after
        // TearDown().
        listTester.reset();
        outlineTester.reset();
        commands->release();
        doc->release();
    }

    // The path is relative to the fixture folder. The result must be checked by the caller, since
    // a failed load leaves nothing meaningful to compare.
    bool load(const char* file)
    {
        return doc->fromFile(*KV::FileSystemArchive::instance(), KVTest::fixturePath(QString::fromUtf8(file)), 0,
                             nullptr);
    }
    void setText(const char* text) { doc->fromString(QString::fromUtf8(text)); }

    // The rows of the model as the names it shows.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < commands->rowCount(); ++i)
            out << commands->data(commands->index(i)).toString();
        return out;
    }
    // The header lines of the text, and the last name written below each, in text order.
    QList<int> headerLines() const
    {
        QList<int> out;
        // The header pattern is tied to the start of the line but not to its end: "  [ command ] ;
        // x" counts as a header, ";[Command]" does not. Tests use the second form to switch a
        // block off.
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (commandHeader.match(b.text()).hasMatch())
                out << b.blockNumber();
        }
        return out;
    }
    QStringList textNames() const
    {
        static const QRegularExpression name(QStringLiteral("^\\s*name\\s*=\\s*\"([^\"]*)\""),
                                             QRegularExpression::CaseInsensitiveOption);
        QStringList out;
        // One entry goes out per header, even when it is empty, so that the result lines up index
        // by index with headerLines() and with the model's rows.
        for (int line : headerLines()) {
            QString found;
            // The search stops at the next line that opens with '[', whatever block it starts. A
            // later name line overwrites an earlier one, so the last one in the block counts.
            for (QTextBlock b = doc->findBlockByNumber(line + 1); b.isValid() && !b.text().trimmed().startsWith(QLatin1Char('['));
                 b = b.next()) {
                const QRegularExpressionMatch m = name.match(b.text());
                if (m.hasMatch())
                    found = m.captured(1);
            }
            out << found;
        }
        return out;
    }
    // The model's commands stand on the header lines of the text, in the same order, and
    // the document has the one list node that holds the same commands.
    void expectModelFollowsText() const
    {
        const QList<int> lines = headerLines();
        // A failed ASSERT leaves this helper but not the test that called it. The row count has to
        // match first because the loop below reads the model at the indexes of the text's headers.
        ASSERT_EQ(commands->rowCount(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_EQ(commands->commands().at(i)->block().blockNumber(), lines.at(i)) << "row " << i;
        EXPECT_EQ(rows(), textNames());
        const QList<MCommandList*> found = lists();
        // Without commands there must be no list node at all, not an empty one.
        if (lines.isEmpty()) {
            EXPECT_TRUE(found.isEmpty());
            return;
        }
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first()->commands(), commands->commands());
        EXPECT_EQ(found.first()->commandFile(), commands);
        EXPECT_EQ(found.first()->parent(), &doc->root());
    }
    // Looks at the direct children of the root and returns every match, so that a second list left
    // behind by an edit shows up as a wrong size.
    QList<MCommandList*> lists() const
    {
        QList<MCommandList*> out;
        for (int i = 0; i < int(doc->root().childCount()); ++i) {
            if (auto* list = dynamic_cast<MCommandList*>(doc->root().childAt(unsigned(i))))
                out << list;
        }
        return out;
    }
    // A row out of range gives a null pointer through value(), where at() would assert.
    MCommand* command(int row) const { return commands->commands().value(row); }

    // Outlives the document, which binds it.
    MemoryArchive archive;

    MCodeDocument* doc = nullptr;
    MCommands* commands = nullptr;
    std::unique_ptr<QAbstractItemModelTester> listTester;
    std::unique_ptr<QAbstractItemModelTester> outlineTester;
};

struct FixtureCase
{
    const char* file;
    // Number of [Command] headers the file holds. Tests also use it as the first index out of
    // range, and count - 1 as the last row.
    int count;
};

class FixtureCommands : public CommandsTest, public testing::WithParamInterface<FixtureCase>
{
};

TEST_P(FixtureCommands, ListEveryBlockInTextOrder)
{
    ASSERT_TRUE(load(GetParam().file));
    EXPECT_EQ(commands->rowCount(), GetParam().count);
    expectModelFollowsText();
    // The list's row in the outline is its child index under the root, and its own child rows are
    // the commands.
    const QModelIndex listIndex = doc->model()->index(doc->root().childIndex(lists().value(0)), 0);
    EXPECT_EQ(doc->model()->rowCount(listIndex), GetParam().count);
    EXPECT_EQ(lists().value(0)->name(), QStringLiteral("Commands"));
}

TEST_P(FixtureCommands, MovesKeepTheModelInTextOrderOneUndoStepEach)
{
    ASSERT_TRUE(load(GetParam().file));
    const int last = GetParam().count - 1;
    // The pairs cover neighbours, long distances and both ends, in both directions. All indexes
    // exist in the smallest file with its 35 commands, and no pair has equal indexes, because such
    // a move changes nothing and would give no rowsMoved signal.
    const std::pair<int, int> moves[] = {{0, 1}, {1, 2}, {last, 0}, {5, 20}, {20, 5}, {0, last}, {3, 2}};
    QSignalSpy moved(commands, &QAbstractItemModel::rowsMoved);
    QSignalSpy inserted(commands, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(commands, &QAbstractItemModel::rowsRemoved);
    for (const auto& move : moves) {
        const QString before = doc->toPlainText();
        const QStringList names = rows();
        moved.clear();
        inserted.clear();
        removed.clear();
        commands->move(unsigned(move.first), unsigned(move.second));
        // Views see exactly one row move.
        EXPECT_EQ(moved.count(), 1);
        EXPECT_EQ(inserted.count() + removed.count(), 0);
        expectModelFollowsText();
        QStringList wanted = names;
        // The second index is the place the command has after the move, as in QList::move(): with
        // a, b, c, moving 0 to 1 gives b, a, c.
        wanted.move(move.first, move.second);
        EXPECT_EQ(rows(), wanted) << move.first << " to " << move.second;
        // A single undo must bring back the whole text, which proves that taking the block out and
        // putting it back in form one step.
        doc->undo();
        EXPECT_EQ(doc->toPlainText(), before);
        EXPECT_EQ(rows(), names);
        // The redo leaves the move in place, so the next pair works on the order produced by the
        // pairs before it.
        doc->redo();
        EXPECT_EQ(rows(), wanted);
    }
}

TEST_P(FixtureCommands, SortPutsLongerSequencesFirstInOneUndoStep)
{
    ASSERT_TRUE(load(GetParam().file));
    const QString before = doc->toPlainText();
    // The organizer's automatic order.
    commands->beginChange();
    // An insertion sort: rows 0 to i - 1 are already in order, and row i moves up in front of the
    // first row it must precede. Rows below i are not disturbed by that move, so the loop can go
    // on with i + 1.
    for (int i = 1; i < commands->rowCount(); ++i) {
        for (int j = 0; j < i; ++j) {
            // A negative result means that row i has more key elements than row j. Equal rows give
            // 0 and keep their order, so nothing moves without need.
            if (commands->compare(unsigned(i), unsigned(j)) < 0) {
                commands->move(unsigned(i), unsigned(j));
                break;
            }
        }
    }
    // Closing the change joins all moves into one undo step, which is why the single undo below
    // restores the loaded text.
    commands->endChange();
    expectModelFollowsText();
    EXPECT_EQ(commands->rowCount(), GetParam().count);
    for (int i = 1; i < commands->rowCount(); ++i)
        EXPECT_LE(commands->compare(unsigned(i - 1), unsigned(i)), 0) << "row " << i;
    doc->undo();
    EXPECT_EQ(doc->toPlainText(), before);
    expectModelFollowsText();
}

TEST_P(FixtureCommands, DeletingEveryCommandEmptiesTheListAndTheOutline)
{
    ASSERT_TRUE(load(GetParam().file));
    // An index equal to the row count is one past the end and must leave the list alone.
    commands->remove(unsigned(GetParam().count));
    EXPECT_EQ(commands->rowCount(), GetParam().count);
    QSignalSpy removed(commands, &QAbstractItemModel::rowsRemoved);
    commands->remove(1);
    EXPECT_EQ(removed.count(), 1);
    expectModelFollowsText();
    // Half the row count is a valid index as long as a row is left: 3 rows give 1, 1 row gives 0.
    // Taking the middle one removes blocks with neighbours on both sides until the last few.
    while (commands->rowCount() > 0)
        commands->remove(unsigned(commands->rowCount() / 2));
    expectModelFollowsText();
    EXPECT_TRUE(lists().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Characters, FixtureCommands,
                         testing::Values(FixtureCase{"chars/raptor/raptor.cmd", 35},
                                         FixtureCase{"chars/ryuu/ryuu.cmd", 71},
                                         FixtureCase{"chars/sonic/sonic.cmd", 88}),
                         [](const testing::TestParamInfo<FixtureCase>& info) {
                             // The path cannot serve as the test's name itself, since GoogleTest
                             // accepts only letters, digits and underscores there.
                             return NodeTest::caseName(info.param.file);
                         });

// The three blocks end differently on purpose of the moves: "a" with a blank line, "b" with a
// comment and a blank line, "c" at the end of the text without a line break.
const char* const threeCommands = "[Command]\nname = \"a\"\ncommand = x\ntime = 1\n\n"
                                   "[Command]\nname = \"b\"\ncommand = y\n; after b\n\n"
                                   "[Command]\nname = \"c\"\ncommand = z\ntime = 3";

TEST_F(CommandsTest, MovingTheFirstToTheEndTakesItsBlankAndCommentLines)
{
    setText(threeCommands);
    ASSERT_EQ(rows(), QStringList({"a", "b", "c"}));
    // Lines up to the next header belong to the block above them, so "; after b" and the blank
    // line travel with "b".
    commands->move(1, 0);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("[Command]\nname = \"b\"\ncommand = y\n; after b\n\n"
                                          "[Command]\nname = \"a\"\ncommand = x\ntime = 1\n\n"
                                          "[Command]\nname = \"c\"\ncommand = z\ntime = 3"));
    expectModelFollowsText();
    setText(threeCommands);
    commands->move(0, 1);
    EXPECT_EQ(rows(), QStringList({"b", "a", "c"}));
    // "c" has no line break of its own and gets one when it is no longer last, while the blank
    // line of "a" becomes the empty last line. The text keeps its 14 lines.
    commands->move(1, 2);
    EXPECT_EQ(rows(), QStringList({"b", "c", "a"}));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("[Command]\nname = \"b\"\ncommand = y\n; after b\n\n"
                                          "[Command]\nname = \"c\"\ncommand = z\ntime = 3\n"
                                          "[Command]\nname = \"a\"\ncommand = x\ntime = 1\n"));
    expectModelFollowsText();
    // Out of range and equal indexes do nothing.
    const QString before = doc->toPlainText();
    // With three commands, 3 is the first index out of range, as source or as target.
    commands->move(0, 3);
    commands->move(3, 0);
    commands->move(1, 1);
    EXPECT_EQ(doc->toPlainText(), before);
}

TEST_F(CommandsTest, InsertWritesTheBlockAgainstItsNeighbours)
{
    struct Case
    {
        const char* label;
        const char* text;
        // Position the new command should get. A number past the end, such as 5 in a text with one
        // command, appends after the last command.
        unsigned index;
        const char* name;
        const char* keys;
        const char* result;
        // The name the new node reports, which is the cleaned one written to the text and not the
        // one passed in.
        const char* returned;
    };
    // Next to another command the new block is set off by two blank lines, after a different kind
    // of block by one, and in an empty text by none. In the name, double quotes become single ones
    // and a line break becomes a space, since either would end the value early. "%1" and "%2" must
    // come through unchanged, which chained QString::arg() calls would not guarantee.
    const Case cases[] = {
        {"before a command on the first line", "[Command]\nname = \"a\"\ncommand = x", 0, "new one", "~D, F, a", 
         "[Command]\nname = \"new one\"\ncommand = ~D, F, a\ntime = 15\n\n\n[Command]\nname = \"a\"\ncommand = x",
         "new one"},
        {"after the last, before another block", "[Command]\nname = \"a\"\ncommand = x\n[Statedef -1]\n", 5, "b", "y",
         "[Command]\nname = \"a\"\ncommand = x\n\n\n[Command]\nname = \"b\"\ncommand = y\ntime = 15\n[Statedef -1]\n",
         "b"},
        {"quote and line break stay inside the name's line", "[Command]\nname = \"a\"\ncommand = x", 1,
         "say \"hi\"\nnow", "a\nb", "[Command]\nname = \"a\"\ncommand = x\n\n\n[Command]\nname = \"say 'hi' now\"\n"
         "command = a b\ntime = 15", "say 'hi' now"},
        {"placeholders in the name are text", "[Command]\nname = \"a\"\ncommand = x", 1, "%2 %3", "%1",
         "[Command]\nname = \"a\"\ncommand = x\n\n\n[Command]\nname = \"%2 %3\"\ncommand = %1\ntime = 15",
         "%2 %3"},
        {"first command of a text without one", "[Remap]\nx = y", 0, "a", "x",
         "[Remap]\nx = y\n\n[Command]\nname = \"a\"\ncommand = x\ntime = 15\n", "a"},
        {"first command of an empty text", "", 0, "a", "x", "[Command]\nname = \"a\"\ncommand = x\ntime = 15\n", "a"},
    };
    for (const Case& c : cases) {
        setText(c.text);
        MCommand* made = commands->insert(c.index, QString::fromUtf8(c.name), QString::fromUtf8(c.keys), 15);
        EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(c.result)) << c.label;
        ASSERT_NE(made, nullptr) << c.label;
        EXPECT_EQ(made->name(), QString::fromUtf8(c.returned)) << c.label;
        EXPECT_EQ(made->time(), 15) << c.label;
        expectModelFollowsText();
        // Insert is one undo step as well, including the blank lines it added around the block.
        doc->undo();
        EXPECT_EQ(doc->toPlainText(), QString::fromUtf8(c.text)) << c.label;
        expectModelFollowsText();
    }
    // The last case was undone, so the document is empty here and the added command is both the
    // first and the last row.
    MCommand* added = commands->add(QStringLiteral("last"), QStringLiteral("b"), 2);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added, command(commands->rowCount() - 1));
    EXPECT_EQ(added->keys(), QStringLiteral("b"));
}

TEST_F(CommandsTest, CompareCountsKeyElements)
{
    // The key lines hold 4, 2, 1 and 1 elements, with "a+b" counted as two. The last block has no
    // key line.
    setText("[Command]\nname = \"qcf\"\ncommand = ~D, DF, F, a\n"
            "[Command]\nname = \"two\"\ncommand = a+b\n"
            "[Command]\nname = \"one\"\ncommand = x\n"
            "[Command]\nname = \"other\"\ncommand = y\n"
            "[Command]\nname = \"none\"\n");
    ASSERT_EQ(commands->rowCount(), 5);
    struct Case
    {
        unsigned a;
        unsigned b;
        int result;
    };
    // The result is the count of the second minus the count of the first: rows 0 and 1 give 2 - 4
    // = -2. A command without keys compares like one with a single element, and an index out of
    // range, such as 9, gives 0.
    const Case cases[] = {{0, 1, -2}, {1, 0, 2}, {2, 3, 0}, {2, 4, 0}, {1, 2, -1}, {0, 9, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(commands->compare(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST_F(CommandsTest, ParametersReadTheLastLineAndWriteIt)
{
    // The first block repeats its time line and the second has neither name nor time, to show
    // which line is used and what a missing one reads as.
    setText("[Command]\nname = \"a\"\ncommand = x\ntime = 15\ntime = 20\n"
            "[Command]\ncommand = y\n");
    MCommand* first = command(0);
    MCommand* second = command(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->time(), 20);
    EXPECT_EQ(second->time(), 0);
    EXPECT_EQ(second->name(), QString());
    EXPECT_EQ(first->displayName(), QStringLiteral("a"));

    // The setter writes to the line the getter reads, so 20 becomes 7 and the earlier 15 stays.
    // The same node pointer is used across all three edits.
    first->setTime(7);
    first->setKeys(QStringLiteral("~F, x"));
    first->setName(QStringLiteral("renamed \"x\""));
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("[Command]\nname = \"renamed 'x'\"\ncommand = ~F, x\ntime = 15\ntime = 7\n"
                                          "[Command]\ncommand = y\n"));
    EXPECT_EQ(rows(), QStringList({"renamed 'x'", ""}));
    const QString before = doc->toPlainText();
    // Setters change lines that exist and do not add missing ones, so the text stays as it is.
    second->setName(QStringLiteral("b"));
    second->setTime(3);
    EXPECT_EQ(doc->toPlainText(), before);
}

TEST_F(CommandsTest, NoNamesWhileTheDocumentIsInAChange)
{
    setText(threeCommands);
    // Between beginChange() and endChange() the model gives an invalid value instead of a name, so
    // views must be ready for rows without text. The name is back once the change ends.
    commands->beginChange();
    EXPECT_FALSE(commands->data(commands->index(0)).isValid());
    commands->endChange();
    EXPECT_EQ(commands->data(commands->index(0)).toString(), QStringLiteral("a"));
    // Roles such as EditRole, and a row past the end, give an invalid value too, not an empty
    // string.
    EXPECT_FALSE(commands->data(commands->index(0), Qt::EditRole).isValid());
    EXPECT_FALSE(commands->data(commands->index(3)).isValid());
}

TEST_F(CommandsTest, TextEditsAboveAndInsideKeepOneList)
{
    doc->fromString(QStringLiteral("; commands\n") + QString::fromUtf8(threeCommands));
    MCommandList* old = lists().value(0);
    ASSERT_NE(old, nullptr);
    // A block written above all others gets a new list node that takes the old one's.
    QTextCursor cursor(doc->findBlockByNumber(0));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("\n[Command]\nname = \"top\"\ncommand = s"));
    EXPECT_EQ(rows(), QStringList({"top", "a", "b", "c"}));
    expectModelFollowsText();
    EXPECT_NE(lists().value(0), old);

    // A header commented out hands its lines to the block above: here the list itself.
    cursor = QTextCursor(doc->findBlockByNumber(1));
    cursor.insertText(QStringLiteral(";"));
    EXPECT_EQ(rows(), QStringList({"a", "b", "c"}));
    expectModelFollowsText();

    // A header typed inside a block splits it.
    cursor = QTextCursor(doc->findBlockByNumber(headerLines().at(1) + 2));
    cursor.insertText(QStringLiteral("[Command]\nname = \"split\"\n"));
    EXPECT_EQ(rows(), QStringList({"a", "b", "split", "c"}));
    expectModelFollowsText();

    // The last command takes the list along, also when its lines stay.
    doc->fromString(QStringLiteral("[Defaults]\ncommand.time = 15\n[Command]\nname = \"a\"\ncommand = x"));
    ASSERT_EQ(rows(), QStringList({"a"}));
    cursor = QTextCursor(doc->findBlockByNumber(2));
    // The name and key lines stay in the text, now below [Defaults], which is the one child left
    // under the root.
    cursor.insertText(QStringLiteral(";"));
    expectModelFollowsText();
    EXPECT_TRUE(lists().isEmpty());
    EXPECT_EQ(doc->root().childCount(), 1u);
}

TEST_F(CommandsTest, AModelMadeOnALoadedDocumentListsItOnce)
{
    setText(threeCommands);
    // A second model on the same document must read the three commands already there, without a
    // new load and without making a second list node.
    auto* late = new MCommands(doc);
    EXPECT_EQ(late->rowCount(), 3);
    // The list node now reports to the new model.
    EXPECT_EQ(lists().value(0)->commandFile(), late);
    late->release();
    // The list is not handed back to the first model when the second one goes. The first one stays
    // cut off, and its remove(0) leaves its own three rows standing.
    EXPECT_EQ(lists().value(0)->commandFile(), nullptr);
    commands->remove(0);
    EXPECT_EQ(commands->rowCount(), 3);
}

// A project saves and copies its members from where they are stored.
TEST_F(CommandsTest, TheListIsStoredWhereItsDocumentIs)
{
    archive.files.insert(QStringLiteral("a.cmd"), "[Command]\nname = \"a\"\ncommand = a\n");
    ASSERT_TRUE(doc->fromFile(archive, QStringLiteral("a.cmd"), 0, nullptr));
    // Compared by address: the model must report the very archive the document was read from, not
    // an equal one.
    EXPECT_EQ(commands->archive(), &archive);
    EXPECT_EQ(rows(), QStringList{QStringLiteral("a")});
}

TEST_F(CommandsTest, BadInputNeverCrashes)
{
    // A line of more than a million characters, to reach limits in the parsing of one line.
    const QString longLine = QStringLiteral("command = ") + QString(1 << 20, QLatin1Char('a'));
    QByteArray binary(4096, '\0');
    // As 131 is odd, every run of 256 bytes holds each byte value once, starting 7, 138, 13. The
    // data thus includes zeros, line breaks and brackets.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 131 + 7) & 0xFF);
    // The last text ends inside a header without its closing bracket, which must not count as a
    // second command.
    const QString texts[] = {QString(), QStringLiteral("[Command]\n") + longLine, QString::fromLatin1(binary),
                             QStringLiteral("[Command]\n[Command")};
    for (const QString& text : texts) {
        doc->fromString(text);
        expectModelFollowsText();
        // None of the calls is guarded by a row count: for texts with fewer than two commands the
        // indexes 0 and 1 must be harmless.
        commands->move(0, 1);
        commands->remove(0);
        commands->compare(0, 1);
        expectModelFollowsText();
    }
    doc->fromString(QString());
    // The same calls once more on an empty document, followed by an add, which must still work
    // after them and cope with a very long name.
    commands->move(0, 0);
    commands->remove(0);
    EXPECT_EQ(commands->compare(0, 1), 0);
    EXPECT_NE(commands->add(QString(1 << 20, QLatin1Char('n')), QStringLiteral("x"), 1), nullptr);
    expectModelFollowsText();
}

} // namespace
