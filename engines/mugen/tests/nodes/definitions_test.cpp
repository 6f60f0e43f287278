/*
 * Checks how definition blocks, their sub-blocks and their value lines fit together while the text
 * changes. A document is filled from a short string, the node of a line is fetched by its number,
 * and edits are made either as typed text or through the group's methods. The first tests settle
 * which definition owns a sub-block, the next ones which change reports a block's values give to
 * listeners, and the last ones the exact text written or deleted for a group. Line numbers start
 * at 0 and shift with each inserted or deleted line, so nodes are fetched again after an edit.
 */
#include "nodes/mgroupdef.h"
#include "nodes/msingletongroup.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"
#include "nodes/nodedocument.h"

#include "kv/code/codedocumentroot.h"
#include "support/kvtest.h"

#include <QFile>
#include <QSignalSpy>
#include <QTextCursor>

#include <gtest/gtest.h>

using NodeTest::Document;

namespace {

// The line of the node's definition, -1 without one.
int ownerLine(const KV::CodeNode* node)
{
    // A parent of another type than Group is treated like no parent, so a sub-block outside a
    // definition gives -1 in both cases.
    return node && node->parent() && node->parent()->type() == KV::CodeNode::Group
               ? node->parent()->block().blockNumber()
               : -1;
}

// Typed at the end of the line above, so that the nodes of the lines below stay.
void insertLine(Document& doc, int line, const QString& text)
{
    const QTextBlock above = doc.findBlockByNumber(line - 1);
    QTextCursor cursor(above);
    // A block's length includes its closing line break, so the last position before that break is
    // position + length - 1. The line must be at least 1, since the text goes in at the end of the
    // line before it.
    cursor.setPosition(above.position() + above.length() - 1);
    cursor.insertText(QLatin1Char('\n') + text);
}

void deleteLine(Document& doc, int line)
{
    QTextCursor cursor(doc.findBlockByNumber(line));
    // Selects up to the start of the next line, so that the line break goes too. On the last line
    // the cursor has nowhere to move, the selection stays empty and nothing is deleted.
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

struct AttachCase
{
    const char* label;
    const char* text; // the sub-block is on the last line
    // Line of the definition that should own the sub-block, -1 for none.
    int owner;
    // Place among the owner's children, not a line number. It is not looked at when the owner is
    // -1.
    int row;
};

class SubBlockAttach : public testing::TestWithParam<AttachCase>
{
};

TEST_P(SubBlockAttach, JoinsTheDefinitionOfItsFamily)
{
    Document doc;
    doc.fromString(QString::fromUtf8(GetParam().text));
    const KV::CodeNode* sub = doc.node(doc.blockCount() - 1);
    // The node must be a sub-block in the cases without an owner as well: lacking a definition
    // does not change its type.
    ASSERT_NE(dynamic_cast<const MSubGroup*>(sub), nullptr);
    EXPECT_EQ(ownerLine(sub), GetParam().owner);
    if (GetParam().owner >= 0) {
        EXPECT_EQ(sub->parent()->childIndex(const_cast<KV::CodeNode*>(sub)), GetParam().row);
    }
}

// The nearest block above that is not a sibling decides. [Data] between the two cuts the tie, even
// though a matching definition stands further up, and a definition of another family does not take
// the sub-block.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubBlockAttach,
    testing::Values(AttachCase{"under its definition", "[Statedef 200]\ntype = S\n[State 200, x]", 0, 0},
                    AttachCase{"after a sibling", "[Statedef 200]\n[State 200, a]\nx = 1\n[State 200, b]", 0, 1},
                    AttachCase{"scene", "[SceneDef]\n[Scene a]", 0, 0},
                    AttachCase{"other family", "[SceneDef]\n[State 200, x]", -1, 0},
                    AttachCase{"background definition", "[BGDef]\n[State 200, x]", -1, 0},
                    AttachCase{"other block", "[Statedef 200]\n[Data]\n[State 200, x]", -1, 0},
                    AttachCase{"no block", "[State 200, x]", -1, 0}),
    [](const testing::TestParamInfo<AttachCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(Definitions, TypedDefinitionTakesTheControllersBelow)
{
    Document doc;
    // The last sub-block stands below [Data] and must stay without an owner throughout.
    doc.fromString(QStringLiteral("[Statedef 200]\n[State 200, a]\n[State 200, b]\nx = 1\n[Data]\n[State 200, c]"));
    auto* first = dynamic_cast<MGroupDef*>(doc.node(0));
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->childCount(), 2u);

    insertLine(doc, 2, QStringLiteral("[Statedef 300]"));
    auto* second = dynamic_cast<MGroupDef*>(doc.node(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->childCount(), 1u);
    ASSERT_EQ(second->childCount(), 1u);
    EXPECT_EQ(second->childAt(0), doc.node(3));
    EXPECT_EQ(ownerLine(doc.node(6)), -1);

    // With the header gone, "b" goes back to the first definition as its second child, and an
    // index past the end gives null.
    deleteLine(doc, 2);
    ASSERT_EQ(first->childCount(), 2u);
    EXPECT_EQ(first->childAt(1), doc.node(2));
    EXPECT_EQ(first->childAt(2), nullptr);
}

TEST(Definitions, DeletedDefinitionLeavesItsControllers)
{
    Document doc;
    doc.fromString(QStringLiteral("[Data]\n[Statedef 200]\n[State 200, a]\nx = 1"));
    // [Data] is now the block above, but it does not own sub-blocks. The controller is left
    // without a parent and keeps its own value line.
    deleteLine(doc, 1);
    auto* sub = dynamic_cast<MSubGroup*>(doc.node(1));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent(), nullptr);
    EXPECT_EQ(sub->values().size(), 1);
    EXPECT_EQ(doc.text(), QStringLiteral("[Data]\n[State 200, a]\nx = 1"));
}

TEST(Definitions, OwnLinesAreValuesNotChildren)
{
    Document doc;
    doc.fromString(QStringLiteral("[Statedef 200]\ntype = S\nanim = 1\nctrl = 0\n[State 200, a]\ntype = Turn"));
    auto* def = dynamic_cast<MGroupDef*>(doc.node(0));
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->values().size(), 3);
    // In line order, so that the last line of a key is the one found.
    EXPECT_EQ(def->values().at(0), doc.node(1));
    EXPECT_EQ(def->values().at(2), doc.node(3));
    EXPECT_EQ(def->childCount(), 1u);
    // Value lines are kept in values() and not among the children, so asking for the child index
    // of one gives -1.
    EXPECT_EQ(def->childIndex(doc.node(1)), -1);

    KV::CodeDocumentRoot& root = doc.root();
    const QModelIndex defIndex = root.indexOf(def);
    ASSERT_TRUE(defIndex.isValid());
    // The outline shows the sub-block alone; the three value lines get no rows.
    EXPECT_EQ(root.rowCount(defIndex), 1);
    QSignalSpy inserted(&root, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&root, &QAbstractItemModel::rowsRemoved);
    def->addValue(QStringLiteral("juggle"), QStringLiteral("2"), true);
    EXPECT_EQ(def->values().size(), 4);
    EXPECT_EQ(def->values().at(3), doc.node(4));
    def->removeValue(static_cast<MValue*>(def->values().at(0))->key(), false);
    // Adding and removing values must not send row signals, since the outline has no rows for
    // them.
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);

    def->addGroup(QStringLiteral("b"), QStringLiteral("NoSuchController"));
    int underDefinition = 0;
    // Other parents may see inserts during the same call, so only signals whose first argument,
    // the parent index, is the definition are counted.
    for (const QList<QVariant>& args : inserted)
        underDefinition += args.at(0).toModelIndex() == root.indexOf(def) ? 1 : 0;
    EXPECT_EQ(underDefinition, 1);
    EXPECT_EQ(root.rowCount(defIndex), 2);
}

class SingletonReports : public testing::Test
{
protected:
    void SetUp() override
    {
        doc.fromString(QStringLiteral("[Camera]\nstartx = 1\nstarty = 2\n[State 200, a]\nx = 1"));
        // The cast is made only for a group node. A group key of 0 makes the expectations on the
        // reported group fail instead of reading a wrong type.
        camera = doc.node(0)->type() == KV::CodeNode::Group ? static_cast<MGroup*>(doc.node(0))->key() : 0;
        const quint32 startx = doc.value(1)->key();
        const quint32 starty = doc.value(2)->key();
        // Pairs of group and key that the tests ask about. 0x89 is the key reported for the
        // boundleft line, and 0x18 the group that takes starty once a [Music] header stands above
        // it.
        doc.record({{camera, startx}, {camera, starty}, {camera, 0x89}, {0x18, starty}});
        // Drops what loading has reported, so that tests see the reports of their own edit.
        doc.reports.clear();
    }

    // The reports about one key (re-read neighbour lines report as changed too).
    QVector<NodeTest::Report> of(quint32 key) const
    {
        QVector<NodeTest::Report> out;
        for (const NodeTest::Report& report : doc.reports) {
            if (report.key == key)
                out << report;
        }
        return out;
    }

    // Covers reports on every key, for tests that must rule out a reason altogether.
    QVector<MCodeDocument::ChangeReason> reasons() const
    {
        QVector<MCodeDocument::ChangeReason> out;
        for (const NodeTest::Report& report : doc.reports)
            out << report.reason;
        return out;
    }

    Document doc;
    quint32 camera = 0;
};

TEST_F(SingletonReports, ChangedValue)
{
    const quint32 key = doc.value(1)->key();
    doc.value(1)->setValue(5);
    // One edit, one report: a listener must not be told twice about the same line.
    const QVector<NodeTest::Report> reports = of(key);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].reason, MCodeDocument::ValueChanged);
    EXPECT_EQ(reports[0].group, camera);
    EXPECT_EQ(reports[0].value, QStringLiteral("5"));
}

TEST_F(SingletonReports, AddedValue)
{
    static_cast<MGroup*>(doc.node(0))->addValue(QStringLiteral("boundleft"), QStringLiteral("-100"), true);
    const QVector<NodeTest::Report> reports = of(0x89);
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports[0].reason, MCodeDocument::ValueAdded);
    EXPECT_EQ(reports[0].group, camera);
    EXPECT_EQ(reports[0].value, QStringLiteral("-100"));
    // Neighbouring lines may report as changed, but adding a line must not make any value look
    // removed.
    EXPECT_FALSE(reasons().contains(MCodeDocument::ValueRemoved));
}

TEST_F(SingletonReports, RemovedValue)
{
    const quint32 key = doc.value(2)->key();
    doc.value(2)->remove(true);
    const QVector<NodeTest::Report> reports = of(key);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].reason, MCodeDocument::ValueRemoved);
}

TEST_F(SingletonReports, ControllerValuesAreNotReported)
{
    doc.value(4)->setValue(7);
    EXPECT_TRUE(doc.reports.isEmpty());
}

// The block above announces the line as removed, so the new block must announce it as its
// own: listeners would lose the value otherwise.
TEST_F(SingletonReports, LinesAdoptedByANewHeaderAreAnnouncedAsItsOwn)
{
    const quint32 key = doc.value(2)->key();
    insertLine(doc, 2, QStringLiteral("[Music]"));
    ASSERT_NE(dynamic_cast<MSingletonGroup*>(doc.node(2)), nullptr);
    EXPECT_EQ(static_cast<MGroup*>(doc.node(2))->values().size(), 1);
    const QVector<NodeTest::Report> reports = of(key);
    ASSERT_FALSE(reports.isEmpty());
    // The order matters here: a listener that applies the reports one by one ends with the state
    // of the last one, so that has to be the new owner's.
    EXPECT_EQ(reports.last().reason, MCodeDocument::ValueAdded);
    EXPECT_EQ(reports.last().group, 0x18u);
}

TEST_F(SingletonReports, LinesOfADeletedHeaderAreRemoved)
{
    const quint32 key = doc.value(2)->key();
    insertLine(doc, 2, QStringLiteral("[Music]"));
    // Clears the reports of the insertion, which concern the same key and would otherwise come
    // first.
    doc.reports.clear();
    deleteLine(doc, 2);
    const QVector<NodeTest::Report> reports = of(key);
    ASSERT_FALSE(reports.isEmpty());
    // The deleted block has to sign the line off under its own group before the block above
    // reports it, or the last word would be a removal.
    EXPECT_EQ(reports[0].reason, MCodeDocument::ValueRemoved);
    EXPECT_EQ(reports[0].group, 0x18u);
    // The block above takes the line in.
    EXPECT_EQ(reports.last().group, camera);
    EXPECT_NE(reports.last().reason, MCodeDocument::ValueRemoved);
}

QString templateOf(const QString& type)
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/sctrls/")) + type + QStringLiteral(".sctrl"));
    // A missing template is recorded as a failure but does not stop the test. The empty text
    // returned then fails the check of its first line.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << type.toStdString();
    return QString::fromUtf8(file.readAll());
}

const char* const controllers = "[Statedef 200]\ntype = S\n; Walk\n[State 200, a]\ntype = Turn";

TEST(InsertGroup, FromTheTemplateAboveTheNamingComment)
{
    Document doc;
    doc.fromString(QString::fromUtf8(controllers));
    auto* def = static_cast<MGroupDef*>(doc.node(0));
    // Index 0 puts the group before the existing one, and above "; Walk" as well, because that
    // comment belongs to the controller below it.
    MSubGroup* made = def->insertGroup(0, QStringLiteral("Turn"), QStringLiteral("ChangeState"));
    QString block = templateOf(QStringLiteral("ChangeState"));
    ASSERT_TRUE(block.startsWith(QStringLiteral("[State 0, ChangeState]\n")));
    // The template's header is filled in with the number of the definition and the given name, so
    // "State 0, ChangeState" becomes "State 200, Turn". The rest is taken over as it stands.
    block.replace(QStringLiteral("State 0, ChangeState"), QStringLiteral("State 200, Turn"));
    EXPECT_EQ(doc.text(), QStringLiteral("[Statedef 200]\ntype = S\n") + block
                              + QStringLiteral("\n\n; Walk\n[State 200, a]\ntype = Turn"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, def->childAt(0));
    EXPECT_EQ(made->name(), QStringLiteral("Turn"));
    EXPECT_EQ(def->childCount(), 2u);
    // Header, template lines and blank lines must all go in one undo step.
    doc.undo();
    EXPECT_EQ(doc.text(), QString::fromUtf8(controllers));
}

struct MinimalCase
{
    const char* label;
    const char* text;
    // Position for insertGroup(), or -1 to call addGroup().
    int index;
    const char* type;
    const char* result;
};

class InsertMinimalGroup : public testing::TestWithParam<MinimalCase>
{
};

TEST_P(InsertMinimalGroup, WithoutTemplate)
{
    Document doc;
    doc.fromString(QString::fromUtf8(GetParam().text));
    auto* def = static_cast<MGroupDef*>(doc.node(0));
    MSubGroup* made = GetParam().index < 0
                          ? def->addGroup(QStringLiteral("b"), QString::fromUtf8(GetParam().type))
                          : def->insertGroup(unsigned(GetParam().index), QStringLiteral("b"),
                                             QString::fromUtf8(GetParam().type));
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    ASSERT_NE(made, nullptr);
    // An index of -1 turns into the largest unsigned number, so qMin() picks the last child. With
    // two children that is childAt(1).
    EXPECT_EQ(made, def->childAt(qMin(unsigned(GetParam().index), def->childCount() - 1)));
}

// Without a template the block consists of a header with the number but not the name, and a type
// line. A blank line sets it off from its neighbours. The line break in the last type becomes a
// space, so "[Data]" stays part of the value and does not open a block.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsertMinimalGroup,
    testing::Values(
        MinimalCase{"first", controllers, 0, "NoSuchController",
                    "[Statedef 200]\ntype = S\n[State 200]\ntype = NoSuchController\n\n; Walk\n[State 200, a]\ntype = Turn"},
        MinimalCase{"appended", controllers, -1, "NoSuchController",
                    "[Statedef 200]\ntype = S\n; Walk\n[State 200, a]\ntype = Turn\n\n[State 200]\ntype = NoSuchController"},
        MinimalCase{"no controllers yet", "[Statedef 200]\ntype = S", -1, "Turn2x",
                    "[Statedef 200]\ntype = S\n\n[State 200]\ntype = Turn2x"},
        // A type that names a path does not reach a file outside the templates.
        MinimalCase{"path type", "[Statedef 200]", -1, "../sctrls/ChangeState",
                    "[Statedef 200]\n\n[State 200]\ntype = ../sctrls/ChangeState"},
        MinimalCase{"type with a line break", "[Statedef 200]", -1, "Turn\n[Data]",
                    "[Statedef 200]\n\n[State 200]\ntype = Turn [Data]"}),
    [](const testing::TestParamInfo<MinimalCase>& info) { return NodeTest::caseName(info.param.label); });

TEST(RemoveGroup, DeletesTheBlockWithItsComment)
{
    Document doc;
    doc.fromString(QString::fromUtf8(controllers));
    auto* def = static_cast<MGroupDef*>(doc.node(0));
    // There is one controller, so index 1 is out of range and must leave the text untouched.
    def->removeGroup(1);
    EXPECT_EQ(doc.text(), QString::fromUtf8(controllers));
    // Deletes from "; Walk" to the end, as the comment above the header goes with the block. The
    // line break after "type = S" stays.
    def->removeGroup(0);
    EXPECT_EQ(doc.text(), QStringLiteral("[Statedef 200]\ntype = S\n"));
    EXPECT_EQ(def->childCount(), 0u);
}

} // namespace
