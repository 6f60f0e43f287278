/*
 * Exercises the nodes a document keeps for its lines: reuse of a freed node, merging of groups
 * when a header goes, rewriting one line, and turning values into text. The fixture initializes
 * the text codecs once for the suite and gives each of its tests a new TestDocument, released
 * afterwards. The tests load text with fromString, edit it through a QTextCursor or a node, then
 * look nodes up again by line number, counted from 0.
 */
#include "support/testparser.h"

#include "kv/code/textcodecs.h"
#include "kv/core/names.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class CodeNodeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override { doc = new TestDocument; }
    void TearDown() override { doc->release(); }
    KV::CodeNode* nodeAt(int line) { return doc->nodeInBlock(doc->findBlockByNumber(line)); }
    TestDocument* doc = nullptr;
};

TEST_F(CodeNodeTest, PoolReusesTheLastReleasedBlock)
{
    doc->fromString(QStringLiteral("[A]\nk = 1\n"));
    KV::CodeNode* value = nodeAt(1);
    ASSERT_TRUE(value->isValid());
    EXPECT_TRUE(doc->root().isValid());
    // Replacing the entry releases its node; the new one gets the same block.
    QTextCursor c(doc->findBlockByNumber(1));
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral(";"));
    EXPECT_EQ(nodeAt(1), nullptr);
    // The line now holds a lone ";" and has no node. Selecting back to its start makes the
    // insertion replace that ";", so the line becomes an entry again and needs a node.
    c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    c.insertText(QStringLiteral("j = 2"));
    EXPECT_EQ(nodeAt(1), value);
    EXPECT_TRUE(value->isValid());
}

TEST_F(CodeNodeTest, DeletingAHeaderMergesItsEntriesIntoTheBlockAbove)
{
    doc->fromString(QStringLiteral("[A]\na = 1\n[B]\nb = 2\nc = 3\n"));
    auto* a = static_cast<KV::GroupCode*>(nodeAt(0));
    ASSERT_EQ(a->valueCount(), 1u);
    QTextCursor c(doc->findBlockByNumber(2));
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    EXPECT_EQ(a->valueCount(), 3u);
    EXPECT_EQ(a->valueAt(2)->name(), QStringLiteral("c"));
    EXPECT_EQ(a->lastLine(), doc->lineCount());
    EXPECT_EQ(nodeAt(1)->next(), nodeAt(2));
}

TEST_F(CodeNodeTest, ChangeKeepsTheCommentAndWritesTheSmallestEdit)
{
    doc->fromString(QStringLiteral("[A]\nk = 1   ; note\n"));
    nodeAt(1)->change(QStringLiteral("k = 2"));
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QStringLiteral("k = 2   ; note"));
    doc->setOption(QLatin1String(KV::Names::preserveCodeFormatting), true);
    doc->fromString(QStringLiteral("[A]\nk    =  1\n"));
    // With the option set, the wide spacing around "=" stays and 1 becomes 25.
    nodeAt(1)->change(QStringLiteral("k = 25"));
    EXPECT_EQ(doc->findBlockByNumber(1).text(), QStringLiteral("k    =  25"));
}

TEST(ValueCodeTest, Conversions)
{
    TestDocument doc;
    doc.fromString(QStringLiteral("k = 1\n"));
    auto* value = static_cast<TestValue*>(doc.nodeInBlock(doc.begin()));
    EXPECT_EQ(value->parent(), nullptr);
    // A list with one number fills x and leaves y at 0.
    EXPECT_EQ(value->convertFrom(KV::ValueCode::IntVec2, QVariantList{3}).toPoint(), QPoint(3, 0));
    EXPECT_EQ(KV::ValueCode::asString(nullptr, KV::ValueCode::IntVector, QVariantList{1, 2, 3}, QChar(',')),
              QStringLiteral("1, 2, 3"));
    EXPECT_EQ(KV::ValueCode::asString(nullptr, KV::ValueCode::IntVector, QVariantList{1, 2}, QChar()),
              QStringLiteral("1 2"));
    EXPECT_EQ(KV::ValueCode::asString(nullptr, KV::ValueCode::Bool, true, QChar()), QStringLiteral("1"));
    // Pairs given as lists, as the engine's vector setters pass them.
    EXPECT_EQ(KV::ValueCode::asString(nullptr, KV::ValueCode::FloatVec2, QVariantList{0.5, 1.5}, QChar(',')),
              QStringLiteral("0.5, 1.5"));
    EXPECT_EQ(KV::ValueCode::asString(nullptr, KV::ValueCode::IntVec2, QVariantList{3, 4}, QChar(',')),
              QStringLiteral("3, 4"));
}

} // namespace
