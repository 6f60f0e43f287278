/*
 * Feeds fixture files and short snippets to EngineDocument and checks the nodes and messages that
 * come out. The tables at the top drive the first tests: one gives a path with its kind and main
 * file, the other the kind and version that the text alone must yield. The later tests edit a
 * document in place and hand it to expectLikeFreshParse, which reads the final text into a second
 * document and compares file type, messages and the line descriptions from describeLines. Where a
 * test sets a version, it does so before fromString, so that the text is read under it.
 */
#include "parser/corpusunits.h"
#include "support/enginedocument.h"
#include "support/recordingsyntax.h"
#include "nodes/mvalue.h"

#include "support/kvtest.h"
#include "kv/code/groupcode.h"
#include "kv/code/rootcode.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QRandomGenerator>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Every definition file of the fixtures with the kind its project gives it.
struct FixtureFile
{
    // Relative to the fixture directory. The same spelling is the key into contentmessages.txt
    // and, with punctuation replaced, the test's name.
    const char* path;
    int fileType;
    // The unit's main file, whose engine version the project hands on; null for a main
    // file itself.
    const char* main;
};

// A row's main file is read for its version only, so a file may lie outside its main file's
// folder: data/common1.cns is read with the version of chars/ryuu/ryuu.def. Two paths that differ
// only in punctuation would give the same test name, which gtest does not accept.
const FixtureFile fixtureFiles[] = {
    {"chars/raptor/raptor.def", MCodeFile::CharFile, nullptr},
    {"chars/raptor/raptor.cns", MCodeFile::StateFile, "chars/raptor/raptor.def"},
    {"chars/raptor/raptor.cmd", MCodeFile::CommandFile, "chars/raptor/raptor.def"},
    {"chars/raptor/raptor.air", MCodeFile::AnimationFile, "chars/raptor/raptor.def"},
    {"data/common1.cns", MCodeFile::StateFile, "chars/ryuu/ryuu.def"},
    {"chars/sonic/sonic.def", MCodeFile::CharFile, nullptr},
    {"chars/sonic/sonic.cns", MCodeFile::StateFile, "chars/sonic/sonic.def"},
    {"chars/sonic/attack.cns", MCodeFile::StateFile, "chars/sonic/sonic.def"},
    {"chars/sonic/common1.cns", MCodeFile::StateFile, "chars/sonic/sonic.def"},
    {"chars/sonic/sonic.cmd", MCodeFile::CommandFile, "chars/sonic/sonic.def"},
    {"chars/sonic/sonic.air", MCodeFile::AnimationFile, "chars/sonic/sonic.def"},
    {"chars/ryuu/ryuu.def", MCodeFile::CharFile, nullptr},
    {"chars/ryuu/ryuu.cns", MCodeFile::StateFile, "chars/ryuu/ryuu.def"},
    {"chars/ryuu/ryuu.cmd", MCodeFile::CommandFile, "chars/ryuu/ryuu.def"},
    {"chars/ryuu/ryuu.air", MCodeFile::AnimationFile, "chars/ryuu/ryuu.def"},
    {"stages/pacman.def", MCodeFile::StageFile, nullptr},
    {"stages/LightHouse1.1.def", MCodeFile::StageFile, nullptr},
    {"stages/mrhodesert.def", MCodeFile::StageFile, nullptr},
    {"data/3S/system.def", MCodeFile::MotifFile, nullptr},
    {"data/3S/select.def", MCodeFile::SelectFile, "data/3S/system.def"},
    {"data/3S/sf3ts_lifebars.def", MCodeFile::FightFile, "data/3S/system.def"},
    {"data/3S/intro.def", MCodeFile::StoryboardFile, "data/3S/system.def"},
    {"data/fightfx.air", MCodeFile::AnimationFile, "data/3S/sf3ts_lifebars.def"},
    {"chars/EvilKen/storyboard/evilkenintro.def", MCodeFile::StoryboardFile, nullptr},
    {"font/f-4x6.def", MCodeFile::FontFile, nullptr},
    {"font/COMBOP1.def", MCodeFile::FontFile, nullptr},
    {"font/TIMER.def", MCodeFile::FontFile, nullptr},
    {"font/NAME_LIFEBAR.def", MCodeFile::FontFile, nullptr},
    {"font/POWERBAR_P1.def", MCodeFile::FontFile, nullptr},
    {"font/POWERBAR_P2.def", MCodeFile::FontFile, nullptr},
    {"font/SYSTEM_FONT.def", MCodeFile::FontFile, nullptr},
};

// The mistakes data/contentmessages.txt lists for `path`, which the engine passes over, as
// "line: text".
QStringList authorErrors(const QString& path)
{
    QFile file(KVTest::sourcePath(QStringLiteral("engines/mugen/tests/data/contentmessages.txt")));
    // A function that returns a value cannot use ASSERT. If the file does not open, the failure is
    // recorded and an empty list comes back.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Only a line whose text before the first colon equals the path counts. From `a.cns:12:
        // kind: bad word` the result is `12: bad word`: the single-colon split gives the 12, and
        // the split at ": " drops `a.cns:12` and `kind`. Any later ": " stays in the text.
        if (line.section(QLatin1Char(':'), 0, 0) == path)
            out << line.section(QLatin1Char(':'), 1, 1) + QStringLiteral(": ") + line.section(QStringLiteral(": "), 2);
    }
    return out;
}

class FixtureFiles : public ::testing::TestWithParam<FixtureFile>
{
};

TEST_P(FixtureFiles, ParseWithoutMessagesButTheAuthorsOwn)
{
    // Runs once per row of fixtureFiles. The expected messages are the listed ones, so a new
    // message fails the test and so does a listed one that no longer appears.
    const FixtureFile& f = GetParam();
    const QString text = CorpusUnits::readText(KVTest::fixturePath(QString::fromLatin1(f.path)));
    // An empty text would give the parser nothing to complain about, and a file with no listed
    // mistakes would then pass unread.
    ASSERT_FALSE(text.isEmpty()) << f.path;
    EngineDocument document(f.fileType);
    if (f.main) {
        // Serves only to get the version out of the main file's text. Its own messages are not
        // looked at here, since the main files have rows of their own.
        EngineDocument main(-1);
        main.fromString(CorpusUnits::readText(KVTest::fixturePath(QString::fromLatin1(f.main))));
        // Has to come before fromString, or the text would be read without the main file's
        // version.
        document.setVersion(main.root().version());
    }
    document.fromString(text);

    const QStringList expected = authorErrors(QString::fromLatin1(f.path));
    // Joined into one string, so the order of the messages counts as well as their wording, and a
    // failure prints both lists whole.
    EXPECT_EQ(document.messages().join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString())
        << f.path;
}

INSTANTIATE_TEST_SUITE_P(Content, FixtureFiles, ::testing::ValuesIn(fixtureFiles),
                         [](const ::testing::TestParamInfo<FixtureFile>& info) {
                             // gtest takes only letters, digits and underscores in a parameter
                             // name: `font/f-4x6.def` becomes `font_f_4x6_def`.
                             QString name = QString::fromLatin1(info.param.path);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

// Documents of unknown kind take their kind and version from the text.
struct Inference
{
    const char* path;
    int fileType;
    // Packed code. A nonzero top byte names an engine release, as in 0x02000000; in the rows
    // written with shifts that byte is 0 and three numbers lie at bit 20, bit 15 and bit 0.
    quint32 version;
};

// For sonic.def, 7, 31 and 2000 pack to 0x700000 | 0xF8000 | 0x7D0 = 0x7F87D0. The rows for
// ryuu.cns, ryuu.cmd and ryuu.air expect 0 although ryuu.def gives 0x02000000: read alone, they
// know nothing of their main file, which is why the test above passes its version on.
const Inference inferences[] = {
    {"chars/raptor/raptor.def", MCodeFile::CharFile, 11u << 20 | 1u << 15 | 2001u},
    {"chars/sonic/sonic.def", MCodeFile::CharFile, 7u << 20 | 31u << 15 | 2000u},
    {"chars/ryuu/ryuu.def", MCodeFile::CharFile, 0x02000000},
    {"chars/ryuu/ryuu.cns", MCodeFile::StateFile, 0},
    {"chars/ryuu/ryuu.cmd", MCodeFile::CommandFile, 0},
    {"chars/ryuu/ryuu.air", MCodeFile::AnimationFile, 0},
    {"stages/pacman.def", MCodeFile::StageFile, 0},
    {"stages/mrhodesert.def", MCodeFile::StageFile, 0x03000000},
    {"data/3S/select.def", MCodeFile::SelectFile, 0},
    {"data/3S/sf3ts_lifebars.def", MCodeFile::FightFile, 0},
    {"data/3S/intro.def", MCodeFile::StoryboardFile, 0x02000000},
    {"font/f-4x6.def", MCodeFile::FontFile, 0},
};

TEST(FixtureInference, KindAndVersionComeFromTheText)
{
    for (const Inference& i : inferences) {
        // NoFile leaves the kind open, so that a right answer can only come from the text.
        EngineDocument document(MCodeFile::NoFile);
        document.fromString(CorpusUnits::readText(KVTest::fixturePath(QString::fromLatin1(i.path))));
        EXPECT_EQ(int(document.root().fileType()), i.fileType) << i.path;
        EXPECT_EQ(document.root().version(), i.version) << i.path;
    }
}

// Each line's node as text: its type and, for headers and values, key and value.
QStringList describeLines(const KV::CodeDocument& document)
{
    QStringList out;
    // Adds one entry per block, with or without a node, so that entry i describes block i and two
    // lists can be compared line by line.
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const KV::CodeNode* node = document.nodeInBlock(b);
        // A line without a node becomes "-". For nodes that are neither values nor groups the type
        // number is all that is compared, so a difference inside such a node would not show.
        QString line = node ? QString::number(node->type()) : QStringLiteral("-");
        // A group's subtype is included because it changes when its type line does, even if the
        // header's own text stays the same.
        if (const auto* value = dynamic_cast<const MValue*>(node))
            line += QStringLiteral(" %1 %2").arg(value->key()).arg(value->asString());
        else if (const auto* group = dynamic_cast<const KV::GroupCode*>(node))
            line += QStringLiteral(" %1").arg(group->subType());
        out << line;
    }
    return out;
}

// The nodes and messages of an edited document are those a fresh read of its text gives.
void expectLikeFreshParse(const EngineDocument& edited, int kind)
{
    EngineDocument fresh(kind);
    // Takes over the version of the edited document. Several tests set one by hand that their
    // snippet does not state, and without it the fresh read could differ for that reason alone.
    fresh.setVersion(edited.root().version());
    fresh.fromString(edited.toPlainText());
    EXPECT_EQ(int(fresh.root().fileType()), int(edited.root().fileType()));
    EXPECT_EQ(edited.messages().join(QLatin1Char('\n')).toStdString(),
              fresh.messages().join(QLatin1Char('\n')).toStdString());
    const QStringList a = describeLines(edited);
    const QStringList b = describeLines(fresh);
    // Must stop here on a mismatch, as the loop below indexes both lists with the size of the
    // first. It leaves only this function; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    // Compares line by line instead of list by list, so that a failure names the line, counted
    // from 1, and shows its text. findBlockByNumber counts from 0.
    for (int i = 0; i < a.size(); ++i)
        EXPECT_EQ(a[i].toStdString(), b[i].toStdString())
            << "line " << i + 1 << ": " << edited.findBlockByNumber(i).text().toStdString();
}

TEST_P(FixtureFiles, NodesDoNotDependOnHighlighting)
{
    // Reads the same text twice, once with the option at its default and once with highlighting
    // off. No version is handed on from a main file, which does no harm because both documents
    // lack it alike.
    const FixtureFile& f = GetParam();
    const QString text = CorpusUnits::readText(KVTest::fixturePath(QString::fromLatin1(f.path)));
    EngineDocument highlighted(f.fileType);
    highlighted.fromString(text);
    EngineDocument plain(f.fileType);
    // Set before the text goes in, so that the whole read runs without highlighting.
    plain.setOption(QStringLiteral("highlightCode"), false);
    plain.fromString(text);
    EXPECT_EQ(describeLines(plain), describeLines(highlighted)) << f.path;
}

} // namespace

namespace {

// Random edits of real files leave the same nodes as a fresh read of the final text.
class RandomEdits : public ::testing::TestWithParam<quint32>
{
};

TEST_P(RandomEdits, MatchAFreshParse)
{
    // A fixed seed makes a run repeatable. The one generator serves all files in turn, so removing
    // a path or adding a draw changes the edits of every file after it.
    QRandomGenerator random(GetParam());
    const char* const paths[] = {"chars/ryuu/ryuu.cns", "chars/ryuu/ryuu.air", "stages/mrhodesert.def",
                                 "chars/raptor/raptor.cmd", "data/3S/system.def",
                                 "chars/EvilKen/storyboard/evilkenintro.def", "data/3S/select.def"};
    // Runs parallel to `paths`: kinds[f] is the kind of paths[f]. The loop takes its bound from
    // `paths` alone, so both arrays must grow together.
    const int kinds[] = {MCodeFile::StateFile, MCodeFile::AnimationFile, MCodeFile::StageFile,
                         MCodeFile::CommandFile, MCodeFile::MotifFile, MCodeFile::StoryboardFile,
                         MCodeFile::SelectFile};
    // Fragments that can change how neighbouring lines read: brackets, line breaks, a comment
    // sign, type lines and whole headers. The ten are drawn with equal chance.
    const QString pieces[] = {QStringLiteral("["), QStringLiteral("]"), QStringLiteral("\n"),
                              QStringLiteral("type = VarSet\n"), QStringLiteral(";"), QStringLiteral("1, 2"),
                              QStringLiteral("[State 5, x]\n"), QStringLiteral("[Begin Action 3]\n"),
                              QStringLiteral("Clsn2: 1\n"), QStringLiteral("=")};
    for (int f = 0; f < int(std::size(paths)); ++f) {
        const QString text = CorpusUnits::readText(KVTest::fixturePath(QString::fromLatin1(paths[f])));
        EngineDocument edited(kinds[f]);
        // Keeps at most the first 6000 characters. The cut may fall inside a line, which does not
        // matter as any text must read the same both ways.
        edited.fromString(text.left(6000));
        for (int step = 0; step < 150; ++step) {
            QTextCursor cursor(&edited);
            // characterCount includes the closing paragraph separator, so the last valid cursor
            // position is one less. bounded(length + 1) then yields 0 to length, both ends
            // included, and 0 for an empty document.
            const int length = edited.characterCount() - 1;
            cursor.setPosition(int(random.bounded(length + 1)));
            // The draw stands before the length test, so it is made even when the document is
            // empty.
            if (random.bounded(2) && length > 0) {
                // bounded(1, 40) gives 1 to 39 characters, and qMin keeps the selection inside the
                // document. With the cursor already at the end the selection is empty and nothing
                // is removed.
                cursor.setPosition(qMin(length, cursor.position() + int(random.bounded(1, 40))), QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            } else {
                cursor.insertText(pieces[random.bounded(int(std::size(pieces)))]);
            }
        }
        SCOPED_TRACE(paths[f]);
        // Compares once per file after all 150 edits, not after each. A failure therefore gives
        // the seed and the path, but not the step that caused it.
        expectLikeFreshParse(edited, kinds[f]);
    }
}

// The upper bound is exclusive: seeds 1 to 20, each running 150 edits on 7 files.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Range(1u, 21u));

// Replaces the text from (line, column) to (line, column).
void replaceText(KV::CodeDocument& document, int fromLine, int fromColumn, int toLine, int toColumn,
                 const QString& text)
{
    // Lines and columns count from 0 and the end column is exclusive. Equal ends give a plain
    // insertion, an empty text a plain deletion. Replacing the selection through one insertText
    // call makes it one undo step, which RetypedBlocksReadLikeAFreshRead relies on.
    QTextCursor cursor(&document);
    cursor.setPosition(document.findBlockByNumber(fromLine).position() + fromColumn);
    cursor.setPosition(document.findBlockByNumber(toLine).position() + toColumn, QTextCursor::KeepAnchor);
    cursor.insertText(text);
}

TEST(FixtureEdits, UnknownHeaderTypedAboveFramesTakesThem)
{
    EngineDocument document(MCodeFile::AnimationFile);
    document.fromString(QStringLiteral("[Begin Action 0]\n0,0, 0,0, 5\n0,1, 0,0, 5\n"));
    replaceText(document, 1, 0, 1, 0, QStringLiteral("[Foo]\n"));
    EXPECT_FALSE(document.nodeInBlock(document.findBlockByNumber(2)));
    expectLikeFreshParse(document, MCodeFile::AnimationFile);
}

TEST(FixtureEdits, BlockLosesTheTypeOfABrokenTypeLine)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(0x02000000);
    document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\n"));
    // Turns `type = ChangeState` into `typo = ChangeState`. The header and the value line are
    // untouched, yet the block no longer has a type line.
    replaceText(document, 2, 0, 2, 4, QStringLiteral("typo"));
    expectLikeFreshParse(document, MCodeFile::StateFile);
}

TEST(FixtureEdits, HeaderReadAgainTakesTheTypeOfTheLinesBelow)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(0x02000000);
    document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\n"));
    // Removes the type line from the end of the header, so that its own line is not read.
    replaceText(document, 1, 14, 2, 18, QString());
    // Column 12 is the 1 in `[State 200, 1]`. Changing it makes the header the edited line, now
    // followed by `value = 0` alone, so the ChangeState removed before must not survive in it.
    replaceText(document, 1, 12, 1, 13, QStringLiteral("2"));
    expectLikeFreshParse(document, MCodeFile::StateFile);
}

// A type line below other lines of its block: the lines after it follow its type.
TEST(FixtureEdits, LinesBelowATypeLineFollowItsType)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(0x02000000);
    document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntrigger1 = 1\ntype = VarSet\nvalue = 0\n"
                                       "v = 1\n[State 200, 2]\ntype = Null\n"));
    // Columns 7 to 13 hold `VarSet`. The lines `value = 0` and `v = 1` below are not edited but
    // belong to the retyped block, while [State 200, 2] starts a block with its own type.
    replaceText(document, 3, 7, 3, 13, QStringLiteral("ChangeState"));
    expectLikeFreshParse(document, MCodeFile::StateFile);
    // ChangeState has eleven letters, so the word now ends at column 18. Going back checks the
    // change in the other direction on nodes that were already retyped once.
    replaceText(document, 3, 7, 3, 18, QStringLiteral("VarSet"));
    expectLikeFreshParse(document, MCodeFile::StateFile);
}

// A type line deleted from the end of the line above it, so that neither it nor the
// header is read again, takes its block's type with it.
TEST(FixtureEdits, TypeLineDeletedWithoutItsLineReadAgain)
{
    EngineDocument document(MCodeFile::StateFile);
    document.setVersion(0x02000000);
    document.fromString(QStringLiteral("[Statedef 200]\n[State 200, 1]\ntrigger1 = 1\ntype = ChangeState\n"
                                       "value = 0\n"));
    replaceText(document, 2, 12, 3, 18, QString());
    EXPECT_EQ(static_cast<const KV::GroupCode*>(document.nodeInBlock(document.findBlockByNumber(1)))->subType(),
              0x20000u);
    expectLikeFreshParse(document, MCodeFile::StateFile);
}

// Edits that change how other lines read (a block's type comes from another line, or a
// line ends up in another block); every line must then read as in a fresh read.
struct RetypingEdit
{
    // Shown through SCOPED_TRACE when the row fails.
    const char* what;
    int kind;
    const char* text;
    // The range for replaceText, counted from 0 within `text`.
    int fromLine, fromColumn, toLine, toColumn;
    const char* insert;
};

// Each row makes one replacement. In the row with two type lines, inserting at column 8 of
// `actionnoAction 41]` yields `actionno = 41`, an empty line and `[Begin Action 41]`, so `type =
// parallax` leaves the BG block. In the row that joins a header to a comment, removing the break
// after `;c` together with `[State -1]` hands the ChangeState lines to the first block.
const RetypingEdit retypingEdits[] = {
    {"a type line with no record is commented out", MCodeFile::SelectFile,
     "[State 5, x]\ntype = VarSet\nrity\n", 1, 0, 1, 0, ";"},
    {"the type word is broken", MCodeFile::CommandFile,
     "[State -1]\ntype = ChangeState\nvalue = 1000\ntriggerall = command = \"x\"\n", 1, 14, 1, 15, "]"},
    {"a header is joined to the comment above, so its lines go to the block above",
     MCodeFile::CommandFile,
     "[State -1]\ntrigger1 = 1\nvalue = 3400\n;c\n[State -1]\ntype = ChangeState\nvalue = 1000\n", 3, 2, 4, 10,
     ""},
    {"a type line below the other lines becomes whole", MCodeFile::CommandFile,
     "[State -1]\nvalue = 1\ntype = ChangeStat\n", 2, 17, 2, 17, "e"},
    {"a second type line with an unknown word", MCodeFile::CommandFile,
     "[State -1]\ntype = ChangeState\nvalue = 1\n", 2, 0, 2, 0, "type = NoSuchController\n"},
    {"a header typed inside a block takes the type line below it", MCodeFile::CommandFile,
     "[State -1]\nvalue = 2\ntype = ChangeState\nvalue = 1\n", 1, 0, 1, 0, "[State -1]\n"},
    {"a type line is joined to a line of the block above", MCodeFile::StateFile,
     "[State 191, 1]\nvalue = 1\n[State 191, 2]\ntype = PlaySnd\n", 1, 0, 3, 7, ""},
    {"a type word that names a definition block", MCodeFile::StateFile,
     "[State 200, 4]\ntype = ChangeState\nvalue = 0\n", 1, 4, 1, 4, " [Statedef 100]\n"},
    {"an animation header between two type lines takes the second from its block", MCodeFile::StageFile,
     "[BG fruit]\ntype = anim\nactionnoAction 41]\ntype = parallax\n", 2, 8, 2, 8, " = 41\n\n[Begin "},
    {"a commented-out line below an animation header is no parameter of the block above",
     MCodeFile::CommandFile, "[Command]\n[Begin Action 3]\n; Command Normals\n", 0, 8, 0, 8,
     "localcoord = 640,480\n"},
};

TEST(FixtureEdits, RetypedBlocksReadLikeAFreshRead)
{
    for (const RetypingEdit& e : retypingEdits) {
        SCOPED_TRACE(e.what);
        EngineDocument document(e.kind);
        document.fromString(QString::fromLatin1(e.text));
        replaceText(document, e.fromLine, e.fromColumn, e.toLine, e.toColumn, QString::fromLatin1(e.insert));
        expectLikeFreshParse(document, e.kind);
        // Brings the old text back as another in-place edit, so each row also checks the reverse
        // change. The document must have taken the replacement as a single undo step.
        document.undo();
        expectLikeFreshParse(document, e.kind);
    }
}

// Counts the lines it reads.
class CountingParser : public MCodeFile
{
public:
    CountingParser() : MCodeFile(KVTest::sourcePath(QStringLiteral("engines/mugen/syntax.xml"))) {}
    // Counts the call and passes it on unchanged, so the document gets the nodes MCodeFile makes.
    KV::CodeNode* parseLine(const QString& text, const QTextBlock& block, KV::CodeNode* oldNode,
                            KV::CodeNode* preceding, KV::RootCode& root, KV::CodeParserSyntax* syntax) override
    {
        ++lines;
        return MCodeFile::parseLine(text, block, oldNode, preceding, root, syntax);
    }
    // Running total over all passes; a line read twice counts twice.
    int lines = 0;
};

// Every type line of this block types it anew; the lines above each are read again once
// per pass, not once per type line.
TEST(FixtureEdits, ABlockRetypedLineAfterLineIsReadOnceMore)
{
    QString text = QStringLiteral("[Statedef 200]\n[State 200, 1]\n");
    const int pairs = 2000;
    // Null and VarSet alternate, so each type line after the first changes the type the block had
    // so far.
    for (int i = 0; i < pairs; ++i)
        text += i % 2 ? QStringLiteral("type = VarSet\nvalue = 1\n") : QStringLiteral("type = Null\nvalue = 1\n");
    // Declared before the document, which holds on to its address, so that it is destroyed after
    // it.
    CountingParser parser;
    EngineDocument document(MCodeFile::StateFile, &parser);
    document.fromString(text);
    // The text has 2 * 2000 + 2 = 4002 lines, so the bound is 12016 reads, about three per line.
    // Reading all lines above again at each type line would take 2 * (0 + 1 + ... + 1999), close
    // to four million.
    EXPECT_LT(parser.lines, 3 * (2 * pairs + 2) + 10);
    expectLikeFreshParse(document, MCodeFile::StateFile);
}

} // namespace
