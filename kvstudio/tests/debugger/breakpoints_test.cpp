// Breakpoints as code marks: they follow edits, go with their lines, survive closing their
// file, show their fields in the list, and the dialog's fields follow the kind; the dialog
// keeps a condition its debugger refuses open with the reason.
#include "debugger/sessionfakes.h"

#include "debugger/breakpoint.h"
#include "debugger/breakpointdlg.h"
#include "debugger/breakpointmanager.h"

#include "support/testparser.h"

#include "kv/codeeditor/codeeditor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextCursor>

#include <QTest>

#include <gtest/gtest.h>

namespace {

using KVS::Breakpoint;
using KVS::BreakpointManager;

// Nine lines in an editor, as the shared code editor shows a file.
class BreakpointsTest : public ::testing::Test
{
protected:
    // The list is looked up through the parent project, not created here, so tests can ask for it
    // again and expect the same object.
    BreakpointsTest()
    {
        open(document);
        list = BreakpointManager::fromProject(parent);
    }
    // The editor is a member and outlives this body, so it lets go of the document before the
    // parent project deletes itself.
    ~BreakpointsTest() override
    {
        editor.setDocument(nullptr);
        parent->deleteThis();
    }
    // The reopening test calls this a second time with a new document. The file name is then what
    // the two documents share, so it has to stay the same for the breakpoints to find their file
    // again.
    void open(TestDocument* file)
    {
        file->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9"));
        file->setFileName(QStringLiteral("/chars/ryuu/ryuu.cmd"));
        editor.setDocument(file);
    }
    QString cell(int row, int column) const { return list->data(list->index(row, column)).toString(); }
    // Types text at the end of the line, or deletes the line.
    void editAt(int line, const QString& text, bool deleteLine = false)
    {
        // Lines count from 1 here, as in the breakpoint list, while text blocks count from 0.
        QTextCursor cursor(document->findBlockByNumber(line - 1));
        if (!deleteLine)
            cursor.movePosition(QTextCursor::EndOfBlock);
        if (deleteLine) {
            // Selecting up to the start of the next block takes the line break along, so the line
            // itself goes and not just its text. On the last line the cursor can't move on and
            // nothing would be removed.
            cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else {
            cursor.insertText(text);
        }
    }

    DebugTest::Interface application;
    DebugTest::ParentProject* parent = new DebugTest::ParentProject;
    // Held by pointer because the reopening test deletes it and puts a new one in its place.
    TestDocument* document = new TestDocument;
    KV::CodeEditor editor;
    BreakpointManager* list = nullptr;
};

TEST_F(BreakpointsTest, MarksFollowEditsAndGoWithTheirLines)
{
    list->add(document, 3);
    list->add(document, 7);
    // Two lines typed at the end of line 2.
    editAt(2, QStringLiteral("\na\nb"));
    EXPECT_EQ(cell(0, 3), QLatin1String("5"));
    EXPECT_EQ(cell(1, 3), QLatin1String("9"));
    editAt(9, QString(), true);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(cell(0, 3), QLatin1String("5"));
    EXPECT_EQ(BreakpointManager::fromProject(parent), list);
}

// The marks are compared by pointer, which shows that the same objects outlive their document and
// are drawn in the new one, not copies made from a saved line number.
TEST_F(BreakpointsTest, ClosingAndReopeningKeepsAndRedrawsThem)
{
    KV::CodeMark* first = list->add(document, 3);
    KV::CodeMark* second = list->add(document, 7);
    // The list is told while the document still exists, so it can detach its marks before the
    // document is deleted.
    list->fileClosed(document);
    editor.setDocument(nullptr);
    document->deleteThis();
    document = new TestDocument;
    open(document);
    EXPECT_EQ(list->rowCount(), 2);
    // Opening a document under the old name draws nothing by itself; the marks come with the
    // fileModified call below.
    EXPECT_TRUE(document->marksAt(3).isEmpty());
    list->fileModified(document);
    EXPECT_EQ(document->marksAt(3), QList<KV::CodeMark*>{first});
    EXPECT_EQ(document->marksAt(7), QList<KV::CodeMark*>{second});
}

TEST_F(BreakpointsTest, TheListShowsEachKindsFields)
{
    // The argument's type picks the overload: a 64-bit number is an address, a string a function,
    // and a document with a line a place in a file. The cast keeps the number from being taken for
    // something else.
    Breakpoint* data = list->add(std::uint64_t(0x1a2b));
    Breakpoint* function = list->add(QStringLiteral("main"));
    KV::CodeMark* beyond = list->add(document, 999);
    struct Case
    {
        int row;
        // Columns 0 to 4 are number, function, file, line and address. Numbers count from 1 while
        // rows count from 0. A text that doesn't apply shows as "---" and a number as "0"; the
        // address is hexadecimal without a prefix, so 0x1a2b reads "1a2b".
        const char* cells[5];
    } cases[] = {
        {0, {"1", "---", "---", "0", "1a2b"}},
        {1, {"2", "main", "---", "0", "0"}},
        {2, {"3", "---", "/chars/ryuu/ryuu.cmd", "999", "0"}},
    };
    for (const Case& c : cases) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(cell(c.row, column), QLatin1String(c.cells[column])) << c.row << "," << column;
    }
    // A line past the end is kept, not drawn.
    EXPECT_FALSE(document->hasMark(beyond));
    // Set after the row was checked, so column 5 has to read the breakpoint's present condition.
    data->setCondition(QStringLiteral("life < 100"));
    EXPECT_EQ(cell(0, 5), QLatin1String("life < 100"));
    EXPECT_EQ(function->type(), KV::BasicDebugger::Breakpoint::Function);
    EXPECT_EQ(list->headerData(4, Qt::Horizontal).toString(), QLatin1String("Address"));
}

TEST(BreakpointDlg, TheKindEmptiesTheOtherFieldsAndAddressesAreHexadecimal)
{
    DebugTest::Interface application;
    BreakpointDlg dialog;
    BreakpointDlg::Info info;
    info.fileName = QStringLiteral("ryuu.cmd");
    info.line = 12;
    dialog.fill(info);
    auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("brkType"));
    auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("brkAddress"));
    ASSERT_TRUE(kind && address);
    EXPECT_EQ(dialog.values().fileName, QLatin1String("ryuu.cmd"));
    // The enumerator is used as the combo box index, and values() gives it back as the type, so
    // the order of the entries must match the enum.
    kind->setCurrentIndex(KV::BasicDebugger::Breakpoint::Frame);
    const BreakpointDlg::Info frame = dialog.values();
    EXPECT_TRUE(frame.fileName.isEmpty());
    EXPECT_EQ(frame.line, 0);
    EXPECT_TRUE(frame.function.isEmpty());
    EXPECT_EQ(frame.type, KV::BasicDebugger::Breakpoint::Frame);
    kind->setCurrentIndex(KV::BasicDebugger::Breakpoint::MemoryAccess);
    struct Case
    {
        // Text that is no hexadecimal number gives 0, just like an empty field. Sixteen F digits
        // are the largest 64-bit value, which a signed or narrower conversion would lose.
        const char* typed;
        std::uint64_t address;
    } cases[] = {{"1a2b", 0x1a2b}, {"zz", 0}, {"", 0}, {"FFFFFFFFFFFFFFFF", ~std::uint64_t(0)}};
    for (const Case& c : cases) {
        address->setText(QLatin1String(c.typed));
        EXPECT_EQ(dialog.values().address, c.address) << c.typed;
    }
}

// Refuses every condition holding "bad" and offers two names.
class JudgingDebugger : public KVTest::NullDebugger
{
public:
    // An empty string means the condition is accepted; other text is the reason the dialog shows.
    QString conditionProblem(const QString& condition) const override
    {
        return condition.contains(QLatin1String("bad")) ? QStringLiteral("bad is no value") : QString();
    }
    QStringList conditionNames() const override { return {QStringLiteral("a.b"), QStringLiteral("c[0]")}; }
};

// Runs one dialog through refusal, correction and acceptance. The checker is set before the
// children are looked up, as it fills the list of names.
TEST(BreakpointDlg, ARefusedConditionKeepsItOpenWithTheReason)
{
    DebugTest::Interface application;
    BreakpointDlg dialog;
    JudgingDebugger debugger;
    dialog.setConditionChecker(&debugger);
    auto* condition = dialog.findChild<QLineEdit*>(QStringLiteral("brkCondition"));
    auto* names = dialog.findChild<QComboBox*>(QStringLiteral("brkNames"));
    auto* insert = dialog.findChild<QPushButton*>(QStringLiteral("brkInsert"));
    auto* problem = dialog.findChild<QLabel*>(QStringLiteral("brkProblem"));
    ASSERT_TRUE(condition && names && insert && problem);
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->itemText(1), QLatin1String("c[0]"));

    dialog.show();
    condition->setText(QStringLiteral("bad > 1"));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the result a fresh dialog has, so the visibility check above is what shows
    // that accept() didn't close it.
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(dialog.conditionProblem(), QLatin1String("bad is no value"));
    // Asks whether the label would show within the dialog, which doesn't depend on the dialog's
    // own state on the screen.
    EXPECT_TRUE(problem->isVisibleTo(&dialog));
    // Typing takes the reason away; an offered name goes in at the cursor.
    condition->clear();
    // Key events go through the line edit as a user's typing does and leave the cursor at the end,
    // after the space, where the name is inserted next.
    QTest::keyClicks(condition, "1 == ");
    EXPECT_TRUE(dialog.conditionProblem().isEmpty());
    names->setCurrentIndex(1);
    insert->click();
    EXPECT_EQ(condition->text(), QLatin1String("1 == c[0]"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(dialog.values().condition, QLatin1String("1 == c[0]"));

    // Without a debugger every condition is taken, and no names are offered.
    BreakpointDlg plain;
    // The same word the judging debugger refuses is used here, so that only the absent checker can
    // make the difference.
    plain.findChild<QLineEdit*>(QStringLiteral("brkCondition"))->setText(QStringLiteral("bad"));
    plain.accept();
    EXPECT_EQ(plain.result(), int(QDialog::Accepted));
    EXPECT_FALSE(plain.findChild<QComboBox*>(QStringLiteral("brkNames"))->isEnabled());
}

} // namespace
