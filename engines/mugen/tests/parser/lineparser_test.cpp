/*
 * Loads short texts into a whole engine document and checks what the line parser makes of each
 * line: a node of some class, a message, or nothing. Parsed holds the document and finds nodes by
 * block number, counted from 0, while the messages count lines from 1. Where an edit is under
 * test, the line is replaced through a text cursor, the document parses it again, and node
 * pointers are compared to tell an update in place from a new node. The project version steers the
 * parsing, so a case that depends on it sets it before the text goes in.
 */
#include "support/enginedocument.h"
#include "parser/mdocslink.h"
#include "parser/parsestate.h"
#include "animation/manimation.h"
#include "animation/mclsnbox.h"
#include "animation/mclsnlist.h"
#include "nodes/mdefine.h"
#include "animation/mframe.h"
#include "nodes/mgroupdef.h"
#include "nodes/msingletongroup.h"
#include "nodes/msubgroup.h"
#include "nodes/mvalue.h"
#include "kv/code/rootcode.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// A document of `kind` holding `text`.
struct Parsed
{
    // A `version` of 0 means "not given" and leaves the document with the version it starts with,
    // so 0 itself can't be asked for here.
    Parsed(int kind, const char* text, quint32 version = 0) : document(kind)
    {
        // Must come before fromString(), which parses the lines under the version in force.
        if (version)
            document.setVersion(version);
        document.fromString(QString::fromLatin1(text));
    }

    // Null when the line made no node, which several tests check for.
    KV::CodeNode* node(int line) const { return document.nodeInBlock(document.findBlockByNumber(line)); }
    // Gives null for a line without a node as well as for a node of another class, so asserting
    // the result checks both at once.
    template <class T>
    T* nodeAs(int line) const { return dynamic_cast<T*>(node(line)); }
    void replaceLine(int line, const QString& text)
    {
        QTextCursor cursor(document.findBlockByNumber(line));
        // KeepAnchor selects from the start of the line to its end, so that insertText()
        // overwrites the old text. The line break stays outside the selection, so the block
        // survives and the numbers of later lines don't shift.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

    EngineDocument document;
};

TEST(LineParser, StateControllerHeaders)
{
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, Hit me]\n[State 200]\n[State]\n");
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
    MGroupDef* def = p.nodeAs<MGroupDef>(0);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->number(), 200);
    MSubGroup* state = p.nodeAs<MSubGroup>(1);
    ASSERT_TRUE(state);
    // No type line follows, so the low bits of the key are still zero. With `type = ChangeState`
    // they become 0x41, as TypeLineTypesItsBlock checks.
    EXPECT_EQ(state->key(), 0x20000u);
    EXPECT_EQ(state->number(), 200);
    EXPECT_EQ(state->headerName(), QStringLiteral("Hit me"));
    EXPECT_TRUE(p.nodeAs<MSubGroup>(2));
    EXPECT_TRUE(p.nodeAs<MSubGroup>(3));
}

TEST(LineParser, SeveralWordBlocksInferTheKind)
{
    // The document starts without a kind, and the first header has to settle it.
    Parsed p(MCodeFile::NoFile, "[Title Info]\n[en.Title Info]\n");
    EXPECT_EQ(int(p.document.root().fileType()), MCodeFile::MotifFile);
    MSingletonGroup* info = p.nodeAs<MSingletonGroup>(0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->key(), 35u);
    MSingletonGroup* localized = p.nodeAs<MSingletonGroup>(1);
    ASSERT_TRUE(localized);
    // The language prefix doesn't enter the key: both headers give 35, and "en" is kept apart in
    // langPrefix().
    EXPECT_EQ(localized->key(), 35u);
    EXPECT_EQ(localized->langPrefix(), QStringLiteral("en"));
}

TEST(LineParser, UnknownHeaderSkipsItsLines)
{
    Parsed p(MCodeFile::StateFile, "[Foo Bar]\nfoo = 1\n");
    // The whole list is compared, so this also proves that `foo = 1` under the unknown header
    // gives no message of its own.
    EXPECT_EQ(p.document.messages(), QStringList{QStringLiteral("1: Unknown block header")});
    auto* group = dynamic_cast<MGroup*>(p.node(0));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->key(), 0u);
    EXPECT_FALSE(p.node(1));
}

TEST(LineParser, ActionHeaderKeepsItsNode)
{
    Parsed p(MCodeFile::NoFile, "[Begin Action 10]\n0,0, 0,0, 5\n");
    EXPECT_EQ(int(p.document.root().fileType()), MCodeFile::AnimationFile);
    MAnimation* animation = p.nodeAs<MAnimation>(0);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->number(), 10);
    p.replaceLine(0, QStringLiteral("[Begin Action 11]"));
    // The same pointer with a new number shows that editing a header updates its node in place
    // instead of replacing it.
    EXPECT_EQ(p.node(0), animation);
    EXPECT_EQ(animation->number(), 11);
}

TEST(LineParser, FightFxLiftsAnOldVersion)
{
    // No version is given here, and the header alone brings it to 0x02000000. The second document
    // starts higher, at 0x03000000, and must not be lowered.
    Parsed old(MCodeFile::FightFile, "[FightFx]\n");
    EXPECT_EQ(old.document.root().version(), 0x02000000u);
    Parsed newer(MCodeFile::FightFile, "[FightFx]\n", 0x03000000);
    EXPECT_EQ(newer.document.root().version(), 0x03000000u);
}

TEST(LineParser, TypeLineTypesItsBlock)
{
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\n"
                                   "type = NoSuchController\n",
             0x02000000);
    MValue* type = p.nodeAs<MValue>(2);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->valueType(), KV::ValueCode::Keyword);
    // The value of a type line is the key that its block takes on: 0x20000 for a controller plus
    // 0x41 for this type.
    EXPECT_EQ(type->asUInt(), 0x20041u);
    EXPECT_FALSE(p.node(4));
    auto* state = p.nodeAs<MSubGroup>(1);
    ASSERT_TRUE(state);
    // The mask drops the 0x20000 bit, so 0x20041 leaves 0x41. The failed type line further down
    // must not have reset it.
    EXPECT_EQ(state->key() & 0x1FFFF, 0x41u) << "a type line that makes no node leaves the type";
}

TEST(LineParser, TypeValueEditKeepsItsNode)
{
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\n",
             0x02000000);
    MValue* type = p.nodeAs<MValue>(2);
    ASSERT_TRUE(type);
    p.replaceLine(2, QStringLiteral("type = VarSet"));
    // The new type changes the value from 0x20041 to 0x20080, but the parameter is still `type`,
    // so the node stays.
    EXPECT_EQ(p.node(2), type);
    EXPECT_EQ(type->asUInt(), 0x20080u);
}

// Keeps the links a line reports.
class LinkSyntax : public RecordingSyntax
{
public:
    // Takes ownership of the raw pointer, so that the links can still be examined after
    // parseLine() has returned.
    void link(KV::CodeLink* link) override { links.emplace_back(link); }
    std::vector<std::unique_ptr<KV::CodeLink>> links;
};

TEST(LineParser, ControllerTypeLinksToItsDocumentation)
{
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\n", 0x02000000);
    const QTextBlock line = p.document.findBlockByNumber(2);
    KV::CodeNode* old = p.document.nodeInBlock(line);
    ASSERT_TRUE(old);
    LinkSyntax sink;
    // The line is parsed a second time by hand, because the document's own pass doesn't report to
    // this sink. Passing the existing node and its predecessor lets the parser reuse the node,
    // hence the equality below.
    KV::CodeNode* node = EngineDocument::descriptorParser().parseLine(line.text(), line, old, old->previous(),
                                                                     p.document.root(), &sink);
    EXPECT_EQ(node, old);
    ASSERT_EQ(sink.links.size(), 1u);
    auto* docs = dynamic_cast<MDocsLink*>(sink.links.front().get());
    ASSERT_TRUE(docs);
    EXPECT_STREQ(docs->category(), "sctrl");
    EXPECT_EQ(docs->id(), QStringLiteral("changestate"));
    // The range covers the value alone: in `type = ChangeState` the word starts at character 7 and
    // its 11 letters end before 18.
    EXPECT_EQ(docs->start(), 7);
    EXPECT_EQ(docs->end(), 18);
}

TEST(LineParser, TypeOfABlockRecordWithoutTypeParameter)
{
    // A controller block listed without its type parameter.
    ParseState s("<syntax><file type=\"state\"><block type=\"ChangeState\"/></file></syntax>");
    // The document works with the parser owned by `s`. Keep `s` declared first: locals are
    // destroyed in reverse order, so the parser outlives the document.
    EngineDocument document(MCodeFile::StateFile, s.file.get());
    document.setVersion(0x02000000);
    document.fromString(QStringLiteral("[State 200, 1]\ntype = ChangeState\n"));
    EXPECT_EQ(document.messages(), QStringList{QStringLiteral("2: Unknown type 'changestate' for this block")});
}

TEST(LineParser, DisabledParameterOnlyInSingleInstanceBlocks)
{
    // The same kind of commented-out parameter stands in two blocks: under [Info] it becomes a
    // disabled node that still carries its value, under [Statedef] it stays a plain comment.
    Parsed p(MCodeFile::CharFile, "[Info]\n;name = \"old\"\n[Statedef 200]\n;velset = 1, 2\n");
    MValue* disabled = p.nodeAs<MValue>(1);
    ASSERT_TRUE(disabled);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_EQ(disabled->value().toString(), QStringLiteral("old"));
    EXPECT_FALSE(p.node(3));
}

TEST(LineParser, InfoboxTextIsFreeText)
{
    // Read as a parameter, this line would have an unknown name and an unclosed parenthesis, so an
    // empty message list shows that it wasn't parsed as one.
    Parsed p(MCodeFile::MotifFile, "[Infobox Text]\nHello, world = (\n");
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
    EXPECT_FALSE(p.node(1));
}

TEST(LineParser, ParameterEditKeepsItsNodeUnlessTheKeyChanges)
{
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = VarSet\nvar(5) = 1\n",
             0x02000000);
    MValue* value = p.nodeAs<MValue>(3);
    ASSERT_TRUE(value);
    // The mask keeps the top 11 bits: bit 31 and the index, which starts at bit 21. For var(5)
    // that is 0x80000000 + 0xA00000 = 0x80A00000. The lower bits are left unchecked.
    EXPECT_EQ(value->key() & 0xFFE00000u, 0x80000000u | 5u << 21);
    p.replaceLine(3, QStringLiteral("var(5) = 2"));
    EXPECT_EQ(p.node(3), value);
    p.replaceLine(3, QStringLiteral("var(6) = 2"));
    // The index is part of the key, so this edit may replace the node. Look it up again and don't
    // touch `value` any more.
    MValue* changed = p.nodeAs<MValue>(3);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->key() & 0xFFE00000u, 0x80000000u | 6u << 21);
}

TEST(LineParser, PrefixLetterOnlyBeforeTheValue)
{
    // Both values begin with the letter S. In `S5` it is a prefix to the number, but in
    // `sysvar(2)` it belongs to the trigger's name and must not be split off.
    Parsed p(MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = PlaySnd\nvalue = S5, 0\n"
                                   "[State 200, 2]\ntype = ChangeAnim\nvalue = sysvar(2)\n",
             0x02000000);
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
}

TEST(LineParser, VersionFromTheFirstMugenVersion)
{
    Parsed coordFirst(MCodeFile::CharFile, "[Info]\nlocalcoord = 640, 480\nmugenversion = 1.1\n");
    EXPECT_EQ(coordFirst.document.root().version(), 0x03000000u);
    Parsed versionFirst(MCodeFile::CharFile, "[Info]\nmugenversion = 04,14,2002\nlocalcoord = 640, 480\n"
                                             "mugenversion = 1.1\n");
    // A date is packed as month from bit 20, day from bit 15 and year in the low bits: 04,14,2002
    // gives 0x014707D2 with the 0x01000000 mark. The later `mugenversion = 1.1` doesn't override
    // it.
    EXPECT_EQ(versionFirst.document.root().version(), 0x01000000u | 4u << 20 | 14u << 15 | 2002u);
    MValue* coord = versionFirst.nodeAs<MValue>(2);
    ASSERT_TRUE(coord);
    EXPECT_EQ(coord->value().toPoint(), QPoint(640, 480));
    // A DOS-era date below the coordinates is the version, and reading it once more does
    // not take it back.
    Parsed dosDate(MCodeFile::CharFile, "[Info]\nlocalcoord = 640, 480\nmugenversion = 11,01,2001\n");
    // This date gives 0x00B087D1, without the 0x01000000 mark of the date above.
    EXPECT_EQ(dosDate.document.root().version(), 11u << 20 | 1u << 15 | 2001u);
}

TEST(LineParser, ParseCodeOffKeepsOnlyVersionAndCoordinates)
{
    EngineDocument document(MCodeFile::CharFile);
    // Has to be set before the text is loaded, since it decides which lines get nodes.
    document.setOption(QStringLiteral("parseCode"), false);
    document.fromString(QStringLiteral("[Info]\nname = \"x\"\nmugenversion = 1.0\nlocalcoord = 320,240\n"));
    EXPECT_FALSE(document.nodeInBlock(document.findBlockByNumber(1)));
    EXPECT_TRUE(document.nodeInBlock(document.findBlockByNumber(2)));
    EXPECT_TRUE(document.nodeInBlock(document.findBlockByNumber(3)));
}

TEST(LineParser, EmptyValueMeansTheDefault)
{
    // Covers a value that is missing outright, one followed by a comment, and one with a blank
    // before the equals sign.
    Parsed p(MCodeFile::CharFile, "[Info]\nName=\nVersionDate= ;comment\npal.defaults =\n");
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
    EXPECT_FALSE(p.node(1));
}

TEST(AnimationLines, FramesBoxesAndDefines)
{
    Parsed p(MCodeFile::AnimationFile,
             "[Begin Action 0]\nClsn2: 1\nClsn2[0] = 10, -20, -10, 0\nInterpolate Offset\n"
             "0,0, 0,0, 5,,,,,45\nLoopStart\n1,2, 3,4, 6, HV, AS128D128\nClsn1Default: 1\n");
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
    MCLSNList* list = p.nodeAs<MCLSNList>(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(uint(list->boxType()), 2u);
    MCLSNBox* box = p.nodeAs<MCLSNBox>(2);
    ASSERT_TRUE(box);
    // The x values come as 10 then -10, and the box sorts them: left -10, top -20, right 10,
    // bottom 0.
    EXPECT_EQ(box->rect(), QRect(QPoint(-10, -20), QPoint(10, 0)));
    MDefine* interpolate = p.nodeAs<MDefine>(3);
    ASSERT_TRUE(interpolate);
    EXPECT_EQ(interpolate->id(), 94u);
    MFrame* frame = p.nodeAs<MFrame>(4);
    ASSERT_TRUE(frame);
    EXPECT_EQ(interpolate->frame(), frame);
    EXPECT_EQ(frame->delay(), 5);
    // In `5,,,,,45` the four empty fields are flip, blend and the two scales. An empty scale reads
    // as 0, not 1, and the angle must still land in the last field.
    EXPECT_EQ(frame->scaleX(), 0.0);
    EXPECT_EQ(frame->scaleY(), 0.0);
    EXPECT_EQ(frame->angle(), 45.0);
    EXPECT_EQ(frame->contactBoxes(KV::ContactBoxCode::Collision), list);
    MFrame* blended = p.nodeAs<MFrame>(6);
    ASSERT_TRUE(blended);
    EXPECT_EQ(blended->flipFlags(), 3u);
    EXPECT_EQ(blended->blendMode(), KV::FrameCode::Blend::Addition);
    // AS128D128 counts in 256ths: 128 / 256 is exactly 0.5, so comparing for equality is fine.
    EXPECT_EQ(blended->blendSource(), 0.5);
    EXPECT_EQ(blended->blendDestination(), 0.5);
    // LoopStart stands after one frame, so the loop begins at index 1, the second frame.
    EXPECT_EQ(p.nodeAs<MAnimation>(0)->loopStartFrame(), 1u);
    MCLSNList* defaults = p.nodeAs<MCLSNList>(7);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(uint(defaults->boxType()), 5u);
}

TEST(AnimationLines, DepthOnlyForTheBuiltInEngine)
{
    Parsed p(MCodeFile::AnimationFile, "[Begin Action 0]\nClsn2: 1\nClsn2[0] = 1, 2, 3, 4, 5, 6\n",
             0x04000000);
    EXPECT_TRUE(p.document.messages().isEmpty()) << p.document.messages().join('|').toStdString();
    MCLSNBox* box = p.nodeAs<MCLSNBox>(2);
    ASSERT_TRUE(box);
    // The first four numbers are the rectangle; the fifth and sixth are the depth, accepted
    // without a message under version 0x04000000.
    EXPECT_EQ(box->depth().first, 5);
    EXPECT_EQ(box->depth().second, 6);
}

} // namespace
