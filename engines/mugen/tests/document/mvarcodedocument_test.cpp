// The variable usage of state files: which definition blocks write which variables, and
// the tree model that shows it while the text changes.
#include "document/mvarcodedocmodel.h"
#include "document/mvarcodedocument.h"
#include "document/documenttest.h"
#include "nodes/mgroupdef.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/codeparser.h"
#include "support/kvtest.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// A state document with a model tester watching every row change.
struct Fixture
{
    // A null text leaves the new document unloaded, while an empty but non-null one is still
    // loaded. The tester is attached before the text goes in, so the row changes of the first load
    // are checked too, and its fatal mode stops the run at the first broken model rule.
    explicit Fixture(const QString& text = QString())
    {
        DocumentTest::ui();
        doc = std::make_unique<MVarCodeDocument>(MCodeFile::StateFile);
        tester = std::make_unique<QAbstractItemModelTester>(
            doc->variableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        if (!text.isNull())
            doc->fromString(text);
    }
    ~Fixture()
    {
        // The tester watches the document's model, so it has to go before the document does.
        tester.reset();
        doc.reset();
    }

    // Calls updateVars by its name and runs it within this call, so a test need not wait for the
    // timer. If no such method can be invoked, the assertion leaves only this helper and the test
    // itself goes on.
    void update() { ASSERT_TRUE(QMetaObject::invokeMethod(doc.get(), "updateVars", Qt::DirectConnection)); }
    QTimer* timer() const { return doc->findChild<QTimer*>(QStringLiteral("updateTimer")); }
    MVarCodeDocModel& model() const { return *doc->variableModel(); }
    // The kinds are the top rows, Integer 0 and Float 1, and below a kind the row number is the
    // variable number: fvar(7) is row 7 under row 1.
    QModelIndex variable(MVarUsage::Kind kind, int n) const
    {
        return model().index(n, 0, model().index(kind == MVarUsage::Integer ? 0 : 1, 0));
    }
    // Every use as "I12:200" (kind, variable, state number), integers first.
    QStringList uses() const
    {
        // Reads the document's own lists, not the model's rows. Within one variable the
        // definitions keep the order of the document's list, and the expected lists depend on
        // that.
        QStringList out;
        for (MVarUsage::Kind kind : {MVarUsage::Integer, MVarUsage::Float}) {
            for (int n = 0; n < MVarUsage::count(kind); ++n) {
                for (const MGroupDef* def : doc->uses(kind, n))
                    out << QStringLiteral("%1%2:%3").arg(kind == MVarUsage::Integer ? 'I' : 'F').arg(n).arg(def->number());
            }
        }
        return out;
    }
    // What the model shows under the variable.
    QStringList rows(MVarUsage::Kind kind, int n) const
    {
        QStringList out;
        const QModelIndex parent = variable(kind, n);
        for (int r = 0; r < model().rowCount(parent); ++r)
            out << model().index(r, 0, parent).data().toString();
        return out;
    }
    QTextBlock line(int number) const { return doc->findBlockByNumber(number); }
    // The selection runs to the start of the line behind the range, so the last line break goes
    // too and no empty line stays. That line must exist: texts built with controller() end in a
    // line break, which leaves an empty last line for this.
    void removeLines(int first, int count)
    {
        QTextCursor c(line(first));
        c.setPosition(line(first + count).position(), QTextCursor::KeepAnchor);
        doc->insertOnCursor(QString(), c);
    }
    // The text lands in front of the given line and pushes it down. A text that already ends in a
    // line break leaves an extra empty line.
    void insertLines(int before, const QString& text)
    {
        QTextCursor c(line(before));
        doc->insertOnCursor(text + QLatin1Char('\n'), c);
    }

    std::unique_ptr<MVarCodeDocument> doc;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Three fixed lines, then the given ones. The header says 200 whatever definition the controller
// is put under, yet the cases with definition 210 or 300 expect that number, so a use is named
// after its definition and not after the controller's header. Both arguments are filled in by one
// call, so a percent sign in them is not taken for a placeholder.
QString controller(const char* type, const char* lines)
{
    return QStringLiteral("[State 200, x]\ntype = %1\ntrigger1 = 1\n%2\n")
        .arg(QLatin1String(type), QLatin1String(lines));
}

QString statedef(int number, const QString& controllers)
{
    return QStringLiteral("[Statedef %1]\ntype = S\n\n%2").arg(number).arg(controllers);
}

// The uses are the complete expected list, so a write reported in excess fails a case just as a
// missing one does.
struct UsageCase
{
    const char* label;
    QString text;
    QStringList uses;
};

// Both ends belong to the range: 10 to 20 gives eleven entries.
QStringList range(char kind, int first, int last, int state)
{
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << QStringLiteral("%1%2:%3").arg(QLatin1Char(kind)).arg(n).arg(state);
    return out;
}

class Usage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(Usage, ListsTheDefinitionsThatWriteEachVariable)
{
    Fixture f(GetParam().text);
    f.update();
    EXPECT_EQ(f.uses(), GetParam().uses);
}

// Valid numbers are 0 to 59 for integers and 0 to 39 for floats. A range that leaves these bounds
// is dropped as a whole, not cut: 10 to 60 yields nothing, and neither does 5 to 3. Missing bounds
// count as 0, so only variable 0 is written. In VarRangeSet, fvalue selects the floats. An
// assignment with := counts in any parameter, even behind a semicolon, while reading var(5) does
// not. A definition appears once per variable however many of its controllers write it.
const UsageCase usageCases[] = {
    {"VarSet var", statedef(200, controller("VarSet", "var(12) = 5")), {QStringLiteral("I12:200")}},
    {"VarSet fvar", statedef(200, controller("VarSet", "fvar(3) = 1.5")), {QStringLiteral("F3:200")}},
    {"VarSet v", statedef(200, controller("VarSet", "v = 7")), {QStringLiteral("I7:200")}},
    {"VarSet fv", statedef(200, controller("VarSet", "fv = 2")), {QStringLiteral("F2:200")}},
    {"upper case", statedef(200, controller("VARSET", "VAR(12) = 5")), {QStringLiteral("I12:200")}},
    {"VarAdd last line wins", statedef(200, controller("VarAdd", "var(1) = 1\nvar(2) = 1")),
     {QStringLiteral("I2:200")}},
    {"VarSet var 60", statedef(200, controller("VarSet", "var(60) = 1")), {}},
    {"fvar 40", statedef(200, controller("VarSet", "fvar(40) = 1")), {}},
    {"VarRangeSet", statedef(200, controller("VarRangeSet", "first = 10\nlast = 20\nvalue = 0")),
     range('I', 10, 20, 200)},
    {"VarRangeSet fvalue", statedef(200, controller("VarRangeSet", "first = 10\nlast = 20\nfvalue = 0")),
     range('F', 10, 20, 200)},
    {"VarRangeSet past 59", statedef(200, controller("VarRangeSet", "first = 10\nlast = 60\nvalue = 0")), {}},
    {"VarRangeSet backwards", statedef(200, controller("VarRangeSet", "first = 5\nlast = 3\nvalue = 0")), {}},
    {"VarRangeSet without bounds", statedef(200, controller("VarRangeSet", "value = 0")), {QStringLiteral("I0:200")}},
    {"inline assignment", statedef(200, controller("ChangeState", "trigger2 = var(4) := 1\nvalue = 0")),
     {QStringLiteral("I4:200")}},
    {"inline assignment past 59", statedef(200, controller("ChangeState", "trigger2 = var(70) := 1")), {}},
    {"commented-out assignment", statedef(200, controller("ChangeState", ";trigger2 = var(3) := 1")),
     {QStringLiteral("I3:200")}},
    // A number too long for an int is out of range, not variable 0.
    {"overlong number", statedef(200, controller("ChangeState", "trigger2 = var(99999999999) := 1")), {}},
    {"overlong range", statedef(200, controller("VarRangeSet", "first = 0\nlast = 99999999999")), {}},
    {"assignment without number", statedef(200, controller("VarSet", "value = 1")), {}},
    {"two controllers one block",
     statedef(200, controller("VarSet", "var(1) = 1") + controller("VarAdd", "var(1) = 2")),
     {QStringLiteral("I1:200")}},
    {"blocks in file order",
     statedef(300, controller("VarSet", "var(1) = 1")) + statedef(200, controller("VarSet", "var(1) = 1")),
     {QStringLiteral("I1:300"), QStringLiteral("I1:200")}},
    {"controller before any definition", controller("VarSet", "var(1) = 1"), {}},
    {"other controller", statedef(200, controller("ChangeState", "value = var(5)")), {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Usage, ::testing::ValuesIn(usageCases),
                         [](const ::testing::TestParamInfo<UsageCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // label, which has spaces, cannot be used as it is.
                             return DocumentTest::caseName(info.param.label);
                         });

TEST(VarDocument, FixtureDefinitionsUnderTheirVariable)
{
    Fixture f;
    ASSERT_TRUE(f.doc->fromFile(*KV::FileSystemArchive::instance(),
                                KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns")), 0, nullptr));
    f.update();
    const QStringList rows = f.rows(MVarUsage::Integer, 59);
    ASSERT_EQ(rows.size(), 2);
    // Only the start is compared, so text behind the number in a row does not matter.
    EXPECT_TRUE(rows[0].startsWith(QLatin1String("181"))) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith(QLatin1String("195"))) << rows[1].toStdString();
    const QStringList uses = f.uses();
    EXPECT_TRUE(uses.contains(QStringLiteral("I59:181")));
    EXPECT_TRUE(uses.contains(QStringLiteral("I59:195")));
    // Every float row shows a block that writes that float variable.
    for (int n = 0; n < MVarUsage::FloatCount; ++n) {
        for (const MGroupDef* def : f.doc->uses(MVarUsage::Float, n))
            EXPECT_TRUE(def->isValid());
    }
}

TEST(VarDocument, ModelShape)
{
    // The null text means nothing was loaded: the two kinds and their 60 and 40 variables are
    // there without any text.
    Fixture f{QString()};
    MVarCodeDocModel& m = f.model();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("Integer"));
    EXPECT_EQ(m.index(1, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Float"));
    EXPECT_EQ(m.rowCount(m.index(0, 0)), 60);
    EXPECT_EQ(m.rowCount(m.index(1, 0)), 40);
    EXPECT_EQ(f.variable(MVarUsage::Float, 39).data().toString(), QStringLiteral("39"));
    // The id holds the variable number above the low four bits, which are 3 for a float variable,
    // so fvar(39) has the id 627.
    EXPECT_EQ(f.variable(MVarUsage::Float, 39).internalId(), quintptr(39 * 16 + 3));
    // No definition writes this variable, so it has no child row to give an index for.
    EXPECT_FALSE(m.index(0, 0, f.variable(MVarUsage::Integer, 3)).isValid());
    EXPECT_FALSE(m.index(60, 0, m.index(0, 0)).isValid());
}

TEST(VarDocument, EditsAddAndRemoveRows)
{
    Fixture f(statedef(200, controller("VarSet", "var(12) = 5")) + statedef(210, controller("VarSet", "var(3) = 1")));
    f.update();
    ASSERT_EQ(f.rows(MVarUsage::Integer, 12), QStringList{QStringLiteral("200")});
    // A persistent index follows its row when others come and go, but turns invalid once the row
    // is removed or the model is reset. It therefore reveals an update that rebuilds rows it could
    // have kept.
    const QPersistentModelIndex other = f.model().index(0, 0, f.variable(MVarUsage::Integer, 3));
    ASSERT_EQ(other.data().toString(), QStringLiteral("210"));

    // Stopped first, so that a running timer further down can only come from the insertion.
    f.timer()->stop();
    const int firstController = 3;
    f.insertLines(firstController, QStringLiteral("[State 200, y]\ntype = VarSet\ntrigger1 = 1\nfvar(7) = 2"));
    // The node tree's update only starts the timer; the rows come when it fires.
    EXPECT_TRUE(f.timer()->isActive());
    EXPECT_TRUE(f.rows(MVarUsage::Float, 7).isEmpty());
    f.update();
    EXPECT_EQ(f.rows(MVarUsage::Float, 7), QStringList{QStringLiteral("200")});
    EXPECT_EQ(f.rows(MVarUsage::Integer, 12), QStringList{QStringLiteral("200")});

    // Takes out the same four lines again. Definition 200 stays and still writes var(12), so only
    // its row under fvar(7) may go.
    f.removeLines(firstController, 4);
    f.update();
    EXPECT_TRUE(f.rows(MVarUsage::Float, 7).isEmpty());
    EXPECT_EQ(f.rows(MVarUsage::Integer, 12), QStringList{QStringLiteral("200")});
    // A row of a block that stays is never taken away and given back.
    EXPECT_TRUE(other.isValid());
    EXPECT_EQ(other.data().toString(), QStringLiteral("210"));
}

TEST(VarDocument, TypingRestartsTheTimer)
{
    Fixture f(statedef(200, controller("VarSet", "var(12) = 5")));
    ASSERT_NE(f.timer(), nullptr);
    // Firing once, a second after its last start, lets a run of edits end in a single update.
    EXPECT_TRUE(f.timer()->isSingleShot());
    EXPECT_EQ(f.timer()->interval(), 1000);
    f.timer()->stop();
    f.removeLines(6, 1);
    f.insertLines(6, QStringLiteral("var(50) = 5"));
    EXPECT_TRUE(f.timer()->isActive());
    // No update has run in this test so far, so even the loaded text has no uses yet.
    EXPECT_TRUE(f.uses().isEmpty());
    f.update();
    EXPECT_EQ(f.uses(), QStringList{QStringLiteral("I50:200")});
}

// The rows of a block go with the block, not a second later: its node's memory is soon
// another node's.
TEST(VarDocument, DeletedDefinitionLeavesNoRow)
{
    Fixture f(statedef(200, controller("VarSet", "var(12) = 5")) + statedef(210, controller("VarSet", "var(12) = 1")));
    f.update();
    ASSERT_EQ(f.rows(MVarUsage::Integer, 12), (QStringList{QStringLiteral("200"), QStringLiteral("210")}));
    const int second = 7; // [Statedef 210] and its controller
    // No update follows: the row of 210 has to vanish during the edit itself.
    f.removeLines(second, 7);
    EXPECT_EQ(f.rows(MVarUsage::Integer, 12), QStringList{QStringLiteral("200")});
    // A new block may take the freed memory; until the next update it shows nowhere.
    f.insertLines(second, statedef(220, controller("VarSet", "var(12) = 2")));
    EXPECT_EQ(f.uses(), QStringList{QStringLiteral("I12:200")});
    f.update();
    EXPECT_EQ(f.uses(), (QStringList{QStringLiteral("I12:200"), QStringLiteral("I12:220")}));
    // Loading an empty text drops the remaining uses and rows at once, again without an update.
    f.doc->fromString(QString());
    EXPECT_TRUE(f.uses().isEmpty());
    EXPECT_TRUE(f.rows(MVarUsage::Integer, 12).isEmpty());
}

TEST(VarDocument, ChangedHeaderRefreshesItsRows)
{
    Fixture f(statedef(200, controller("VarSet", "var(12) = 5")));
    f.update();
    // Created after the update, so it counts only the signals of the header edit.
    QSignalSpy changed(&f.model(), &QAbstractItemModel::dataChanged);
    QTextCursor number(f.line(0));
    // "[Statedef " is ten characters long, so positions 10 to 13 select the number 200.
    number.setPosition(f.line(0).position() + 10);
    number.setPosition(f.line(0).position() + 13, QTextCursor::KeepAnchor);
    f.doc->insertOnCursor(QStringLiteral("201"), number);
    ASSERT_EQ(f.line(0).text(), QStringLiteral("[Statedef 201]"));
    EXPECT_EQ(f.rows(MVarUsage::Integer, 12), QStringList{QStringLiteral("201")});
    // One signal for the one row that shows this definition; its first argument is the top left
    // index of the changed range.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), f.model().index(0, 0, f.variable(MVarUsage::Integer, 12)));
}

// The engine's parser, except that it gives the line "[rejected]" no node.
class RejectingParser : public KV::CodeParser
{
public:
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override
    {
        if (text == QLatin1String("[rejected]"))
            return nullptr;
        return MCodeFile::instance()->parseLine(text, block, oldNode, preceding, root, syntax);
    }
};

// A header line without a node ends the lines of the controller above it; the blocks
// after it are still read.
TEST(VarDocument, HeaderWithoutNodeDoesNotEndTheWalk)
{
    // Declared before the fixture and so destroyed after it: the document never outlives the
    // parser it points to.
    RejectingParser parser;
    Fixture f;
    // Has to come before the text is loaded, since the lines are parsed on loading.
    f.doc->setParser(&parser);
    f.doc->fromString(statedef(200, controller("VarSet", "var(1) = 1")) + QStringLiteral("[rejected]\nvar(5) := 1\n") +
                      statedef(210, controller("VarSet", "var(2) = 1")));
    ASSERT_EQ(f.doc->nodeInBlock(f.line(7)), nullptr);
    f.update();
    // The var(5) assignment below the rejected header is missing, as it belongs to no controller,
    // while definition 210 behind it is found.
    EXPECT_EQ(f.uses(), (QStringList{QStringLiteral("I1:200"), QStringLiteral("I2:210")}));
    f.doc->setParser(MCodeFile::instance());
}

// The fixed seed gives the same text in each run, so a failure can be repeated. A bracket at every
// 97th character raises the chance of lines that look like headers, and 0 becomes 1 so that the
// text holds no null character.
QString binaryText()
{
    std::mt19937 random(7);
    QString text;
    for (int i = 0; i < 200000; ++i) {
        const int c = int(random() % 256);
        text += i % 97 == 0 ? QLatin1Char('[') : QChar(c == 0 ? 1 : c);
    }
    return text;
}

TEST(VarDocument, BadInputNeverCrashes)
{
    // The run of 1048576 letters v offers a possible start of a variable name at each character
    // before the real assignment at the end.
    const QString megabyte = QStringLiteral("trigger2 = ") + QString(1 << 20, QLatin1Char('v')) +
                             QStringLiteral(" var(9) := 1");
    // A hundred thousand assignments whose parenthesis is never closed.
    const QString assignments = QStringLiteral("trigger3 = ") + QStringLiteral("var(1 :=").repeated(100000);
    const QString texts[] = {
        QString(),
        statedef(200, controller("ChangeState", megabyte.toLatin1().constData())),
        statedef(200, controller("ChangeState", assignments.toLatin1().constData())),
        binaryText(),
        QStringLiteral("[Statedef 200]\n[State 200]\n[State 200]\ntype = VarSet\n["),
    };
    for (const QString& text : texts) {
        Fixture f(text);
        f.update();
        // The second pass meets unchanged text and must leave the rows consistent, which the fatal
        // tester checks.
        f.update();
        EXPECT_EQ(f.model().rowCount(), 2);
    }
    // Surviving is not enough for the long line: the assignment behind the megabyte must still be
    // found.
    Fixture f(texts[1]);
    f.update();
    EXPECT_EQ(f.uses(), QStringList{QStringLiteral("I9:200")});
}

} // namespace
