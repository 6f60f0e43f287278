/*
 * Checks how the comment above a header names a block, how renaming edits that comment, and how a
 * line is switched off and on with a leading semicolon. The naming tests put the header on the
 * last line and reach it through headerLine(), then call the static MNamedGroup functions with its
 * node. The enabling test needs no nodes and works on a plain QTextDocument.
 */
#include "nodes/mgroup.h"
#include "nodes/nodedocument.h"

#include <gtest/gtest.h>

using NodeTest::Document;

namespace {

// The line of the header in each text is its last line.
int headerLine(const Document& doc)
{
    return doc.blockCount() - 1;
}

struct NamingCase
{
    const char* text;
    const char* name;
    // Where the block begins when its comment lines are counted in; equal to the header's line if
    // none belong to it.
    int firstLine;
};

class NamingComment : public testing::TestWithParam<NamingCase>
{
};

// The static line() and the member firstLine() must give the same line.
TEST_P(NamingComment, NameAndFirstLine)
{
    Document doc;
    doc.fromString(QString::fromUtf8(GetParam().text));
    const KV::CodeNode* header = doc.node(headerLine(doc));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(MNamedGroup::name(header), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(MNamedGroup::line(header), GetParam().firstLine);
    EXPECT_EQ(static_cast<const MGroup*>(header)->firstLine(), GetParam().firstLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NamingComment,
    testing::Values(NamingCase{"; Stand\n;------------\n[Statedef 200]", "Stand", 0},
                    NamingCase{"; Stand\n;=====\n[Statedef 200]", "=====", 0},
                    NamingCase{"[Data]\n; Walk \n[Statedef 20]", "Walk", 1},
                    NamingCase{"; Walk\n\n[Statedef 20]", "", 2},
                    NamingCase{"[Statedef 20]", "", 0},
                    NamingCase{";----------\n;**********\n[Statedef 20]", "", 0}));

struct RenameCase
{
    const char* text;
    const char* name;
    const char* result;
};

class NamingCommentWrite : public testing::TestWithParam<RenameCase>
{
};

// Whether the comment line is replaced, inserted or deleted, one undo must restore the text.
TEST_P(NamingCommentWrite, RewritesOneLine)
{
    Document doc;
    doc.fromString(QString::fromUtf8(GetParam().text));
    MNamedGroup::setName(doc.node(headerLine(doc)), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().result));
    doc.undo();
    EXPECT_EQ(doc.text(), QString::fromUtf8(GetParam().text));
}

// An existing name is replaced where it stands, above the rule. An empty name removes that whole
// line and keeps the rule. With no name yet, a new comment goes directly above the header, so it
// ends up below a rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, NamingCommentWrite,
    testing::Values(
        RenameCase{"; Stand\n;------------\n[Statedef 200]", "Walk", "; Walk\n;------------\n[Statedef 200]"},
        RenameCase{"; Stand\n;------------\n[Statedef 200]", "", ";------------\n[Statedef 200]"},
        RenameCase{"[Data]\n[Statedef 200]", "Walk", "[Data]\n; Walk\n[Statedef 200]"},
        RenameCase{"[Statedef 200]", "Walk", "; Walk\n[Statedef 200]"},
        RenameCase{";------------\n[Statedef 200]", "Walk", ";------------\n; Walk\n[Statedef 200]"},
        // A name cannot add lines of its own.
        RenameCase{"[Statedef 200]", "Walk\n[Data]", "; Walk [Data]\n[Statedef 200]"}));

TEST(NamingComment, EmptyNameWithoutCommentChangesNothing)
{
    Document doc;
    doc.fromString(QStringLiteral("[Statedef 200]"));
    MNamedGroup::setName(doc.node(0), QString());
    EXPECT_EQ(doc.text(), QStringLiteral("[Statedef 200]"));
    // Equal text is not enough here: an empty edit would still leave a step for the user to undo.
    EXPECT_FALSE(doc.isUndoAvailable());
}

// A value line and a null pointer both give null, so the result has to be tested before use.
TEST(NamedFromNode, OnlyBlocksCarryNames)
{
    Document doc;
    doc.fromString(QStringLiteral("[Data]\nlife = 1000"));
    EXPECT_EQ(namedFromNode(doc.node(0)), doc.node(0));
    EXPECT_EQ(namedFromNode(doc.node(1)), nullptr);
    EXPECT_EQ(namedFromNode(nullptr), nullptr);
}

struct EnableCase
{
    const char* line;
    bool enable;
    const char* result;
};

class LineEnabling : public testing::TestWithParam<EnableCase>
{
};

// Works on the line's text alone, so no parser or resources are set up.
TEST_P(LineEnabling, CommentsOutAndIn)
{
    QTextDocument doc(QString::fromUtf8(GetParam().line));
    setLineEnabled(&doc, doc.firstBlock(), GetParam().enable);
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8(GetParam().result));
}

// Enabling takes the blanks in front of the semicolon away with it: "   ;life = 1000" becomes
// "life = 1000".
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEnabling,
    testing::Values(EnableCase{"life = 1000", false, ";life = 1000"},
                    EnableCase{";life = 1000", true, "life = 1000"},
                    EnableCase{"   ;life = 1000", true, "life = 1000"},
                    EnableCase{"life = 1000", true, "life = 1000"},
                    // A trailing comment is no mark of a disabled line.
                    EnableCase{"life = 1000 ; full", true, "life = 1000 ; full"}));

} // namespace
