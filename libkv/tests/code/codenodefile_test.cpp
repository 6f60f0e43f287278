// Node files: registration hands over the nodes of a key in line order, and each later node
// of that key comes with its count among the root's children of the key as they are then,
// also after a block was re-keyed in place.
#include "support/testparser.h"

#include "kv/code/codenodefile.h"
#include "kv/code/textcodecs.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Lists its nodes at the rows the document gives and keeps the rows it was given.
class RowsView : public KV::CodeNodeFile
{
public:
    explicit RowsView(KV::CodeDocument* document) : KV::CodeNodeFile(document) {}
    void deleteThis() override { delete this; }
    void insertChild(KV::CodeNode* node, unsigned row) override
    {
        nodes.insert(qMin(int(row), nodes.size()), node);
        rows += std::to_string(row) + " ";
    }
    void removeChild(KV::CodeNode* node) override { nodes.removeAll(node); }

    // The lines of the listed nodes, in list order.
    std::string lines() const
    {
        std::string out;
        for (const KV::CodeNode* node : nodes)
            out += std::to_string(node->lineNo()) + " ";
        return out;
    }
    // The rows given since the last call.
    std::string takeRows()
    {
        std::string given;
        given.swap(rows);
        return given;
    }

    QList<KV::CodeNode*> nodes;

private:
    std::string rows;
};

// A new line before `line` (from 1), typed at the end of the line above it, so that the
// lines around it keep their nodes.
void insertLine(KV::CodeDocument& document, int line, const char* text)
{
    QTextCursor cursor(document.findBlockByNumber(line - 1));
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QLatin1Char('\n') + QString::fromLatin1(text));
}

void deleteLine(KV::CodeDocument& document, int line)
{
    QTextCursor cursor(document.findBlockByNumber(line));
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

TestGroup* groupAt(KV::CodeDocument& document, int line)
{
    return static_cast<TestGroup*>(document.nodeInBlock(document.findBlockByNumber(line)));
}

// Gives the block at `line` the key of the block at `like`.
void retype(KV::CodeDocument& document, int line, int like)
{
    groupAt(document, line)->retype(groupAt(document, like)->subType());
}

// Each registered key holds one reference on the document: replacing a file under its key,
// or registering one under two keys, gives every reference back once the files go.
TEST(NodeFiles, RegistrationsHoldOneReferenceEach)
{
    KV::TextCodecs::initialize();
    auto* document = new TestDocument;
    document->fromString(QStringLiteral("[A]\n@one\n"));
    const int alone = document->refCount();
    auto* first = new RowsView(document);
    auto* second = new RowsView(document);
    const uint group = groupAt(*document, 0)->subType();
    document->registerNodeFile(first, KV::CodeNode::Group, group);
    document->registerNodeFile(second, KV::CodeNode::Group, group);
    document->registerNodeFile(second, KV::CodeNode::Animation, 0);
    EXPECT_EQ(document->nodeFile(KV::CodeNode::Group, group), second);
    first->release();
    second->release();
    EXPECT_EQ(document->refCount(), alone);
    document->release();
}

TEST(NodeFiles, RowsCountTheRootsChildrenOfTheKeyAsTheyAreThen)
{
    KV::TextCodecs::initialize();
    auto* document = new TestDocument;
    document->fromString(QStringLiteral("[A]\n[B]\n@one\n[A]\n[B]\n[A]\n"));
    auto* blocks = new RowsView(document);
    auto* animations = new RowsView(document);
    document->registerNodeFile(blocks, KV::CodeNode::Group, groupAt(*document, 0)->subType());
    document->registerNodeFile(animations, KV::CodeNode::Animation, 0);
    EXPECT_EQ(blocks->lines(), "0 3 5 ");
    EXPECT_EQ(blocks->takeRows(), "0 1 2 ");
    EXPECT_EQ(animations->takeRows(), "0 ");

    struct Step
    {
        const char* label;
        std::function<void(KV::CodeDocument&)> edit;
        const char* blockLines;
        const char* blockRows;
        const char* animationLines;
        const char* animationRows;
    };
    const Step steps[] = {
        {"a block in the middle", [](KV::CodeDocument& d) { insertLine(d, 4, "[A]"); }, "0 3 4 6 ", "2 ", "2 ", ""},
        // Line 3 no longer counts, though the view still lists it.
        {"after a block left the key",
         [](KV::CodeDocument& d) {
             retype(d, 3, 1);
             insertLine(d, 5, "[A]");
         },
         "0 3 5 4 7 ", "2 ", "2 ", ""},
        // Line 1 counts, though the view never listed it.
        {"after a block joined the key",
         [](KV::CodeDocument& d) {
             retype(d, 1, 0);
             insertLine(d, 2, "[A]");
         },
         "0 4 2 6 5 8 ", "2 ", "3 ", ""},
        {"a block removed", [](KV::CodeDocument& d) { deleteLine(d, 0); }, "3 1 5 4 7 ", "", "2 ", ""},
        {"a block at the end", [](KV::CodeDocument& d) { insertLine(d, 8, "[A]"); }, "3 1 5 4 7 8 ", "5 ", "2 ", ""},
        {"an animation in the middle", [](KV::CodeDocument& d) { insertLine(d, 4, "@two"); }, "3 1 6 5 8 9 ", "",
         "2 4 ", "1 "},
        {"the end undone", [](KV::CodeDocument& d) { d.undo(); d.undo(); }, "3 1 5 4 7 ", "", "2 ", ""},
        {"the removal undone", [](KV::CodeDocument& d) { d.undo(); }, "0 4 2 6 5 8 ", "0 ", "3 ", ""},
    };
    for (const Step& step : steps) {
        step.edit(*document);
        EXPECT_EQ(blocks->lines(), step.blockLines) << step.label;
        EXPECT_EQ(blocks->takeRows(), step.blockRows) << step.label;
        EXPECT_EQ(animations->lines(), step.animationLines) << step.label;
        EXPECT_EQ(animations->takeRows(), step.animationRows) << step.label;
    }
    document->release();
}

} // namespace
