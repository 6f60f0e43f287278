/*
 * Tests the reformatter on small texts with exact results, on hostile input and on whole content
 * files. Each text is loaded into a document, reformatted over a line range and compared. Where
 * the exact result isn't spelled out, the check is that every line keeps its characters other than
 * whitespace. Two more rules run through the tests: a run that changes something is a single undo
 * step, and a second run over the result changes nothing and adds no step.
 */
#include "document/mcodedocument.h"
#include "document/mcodereformatter.h"
#include "parser/mcodefile.h"
#include "support/enginedocument.h"
#include "support/recordingsyntax.h"

#include "support/kvtest.h"
#include "kv/code/textcodecs.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <tuple>

namespace {

// Drops everything that QChar counts as space, line breaks included, so on its own it can't tell
// where a line ended.
QString withoutWhitespace(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

// Line by line, so that a line break that moved shows.
QStringList linesWithoutWhitespace(const QString& text)
{
    // The split has to come before the stripping, which would eat the breaks. "a =\nb" and "a\n=
    // b" both strip to "a=b", but as lists they differ: "a=", "b" against "a", "=b".
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = withoutWhitespace(line);
    return lines;
}

// The range counts lines from 0 and includes its last line: 3 to 4 covers the fourth and fifth
// lines. With indentOnly the key column is aligned, but the text from the equals sign on stays as
// it was.
struct Reformat
{
    const char* name;
    int kind;
    const char* text;
    unsigned first;
    unsigned last;
    bool indentOnly;
    const char* expected;
};

// Found by GoogleTest through the argument type, so a failing case prints its name and not the
// bytes of the struct.
void PrintTo(const Reformat& c, std::ostream* os)
{
    *os << c.name;
}

// The largest unsigned value, used as an end past any last line; the reformatter has to cut the
// range to the document.
const unsigned All = ~0u;

// One undo brings back `original`, and nothing is left to undo; the document is left redone.
void expectOneUndoStep(EngineDocument& document, const QString& original)
{
    // Works only if the reformatting is the sole entry on the undo stack, so the text must have
    // been loaded without leaving a step of its own.
    const QString changed = document.toPlainText();
    document.undo();
    EXPECT_EQ(document.toPlainText(), original);
    EXPECT_FALSE(document.isUndoAvailable());
    document.redo();
    EXPECT_EQ(document.toPlainText(), changed);
}

// The expected tabs fit stops every 4 columns. The longest key sets the column: airjump.num has 11
// characters, so one tab reaches 12, while life needs two, by way of 8. Comments start one stop
// beyond the first stop after the longest line: "0,1, 0,0, 10" ends at 12, the next stop is 16, so
// comments stand at 20. The shorter "0,0, 0,0, 5" ends at 11 and needs three tabs to get there. In
// state blocks a-b is spaced out, but a-1 and quoted text stay as they are.
const Reformat cases[] = {
    {"OperatorsOfAStateBlock", MCodeFile::StateFile,
     "[State 0]\n"
     "x = time>5&&!var(1)\n"
     "x = -1\n"
     "x = a-1\n"
     "x = a-b\n"
     "x = \"a-b, c+d\"\n"
     "x=1+2*3/4%5^2\n"
     "x = a**2||b^^c\n"
     "x = a>=b<c\n"
     "x = var(1)!=2&&b:=3\n"
     "x = f(a,b)  ,  c\n"
     "x = ! a\n",
     0, All, false,
     "[State 0]\n"
     "x\t= time > 5 && !var(1)\n"
     "x\t= -1\n"
     "x\t= a-1\n"
     "x\t= a - b\n"
     "x\t= \"a-b, c+d\"\n"
     "x\t= 1 + 2 * 3 / 4 % 5 ^ 2\n"
     "x\t= a ** 2 || b ^^ c\n"
     "x\t= a >= b < c\n"
     "x\t= var(1) != 2 && b := 3\n"
     "x\t= f(a, b), c\n"
     "x\t= !a\n"},
    {"IndentOnlyKeepsTheValue", MCodeFile::StateFile,
     "[Statedef 0]\n"
     "  type = S\n"
     "trigger1 =time>5&&!var(1)\n"
     "ignorehitpause=1\n",
     0, All, true,
     "[Statedef 0]\n"
     "type\t\t\t= S\n"
     "trigger1\t\t=time>5&&!var(1)\n"
     "ignorehitpause\t=1\n"},
    {"OtherBlocksOnlyGetTheSpaceAfterTheKey", MCodeFile::CharFile,
     "[Data]\n"
     "life=1000\n"
     "attack = 10+2\n",
     0, All, false,
     "[Data]\n"
     "life\t= 1000\n"
     "attack\t= 10+2\n"},
    {"ConstantsBlocksShareTheirOwnColumn", MCodeFile::StateFile,
     "[Movement]\n"
     "airjump.num = 1\n"
     "yaccel = .44\n"
     "[Data]\n"
     "life = 1000\n"
     "[Statedef 0]\n"
     "ctrl = 0\n"
     "velset = 0,0\n",
     0, All, false,
     "[Movement]\n"
     "airjump.num\t= 1\n"
     "yaccel\t\t= .44\n"
     "[Data]\n"
     "life\t\t= 1000\n"
     "[Statedef 0]\n"
     "ctrl\t= 0\n"
     "velset\t= 0, 0\n"},
    {"TheColumnIsMeasuredOverTheWholeDocument", MCodeFile::StateFile,
     "[Movement]\n"
     "airjump.num = 1\n"
     "yaccel = .44\n"
     "[Data]\n"
     "life = 1000\n",
     3, 4, false,
     "[Movement]\n"
     "airjump.num = 1\n"
     "yaccel = .44\n"
     "[Data]\n"
     "life\t\t= 1000\n"},
    {"AKeyWithoutSpaceIsAligned", MCodeFile::CharFile,
     "[Data]\n"
     "defence = 100\n"
     "life=1000\n",
     0, All, true,
     "[Data]\n"
     "defence\t= 100\n"
     "life\t=1000\n"},
    {"CommentsOfABlockLineUp", MCodeFile::CharFile,
     "[Data]\n"
     "life = 1000 ; hit points\n"
     "attack = 100   ;   strength\n"
     "; a comment line\n"
     "power = 3000\n",
     0, All, false,
     "[Data]\n"
     "life\t= 1000\t\t; hit points\n"
     "attack\t= 100\t\t;   strength\n"
     "; a comment line\n"
     "power\t= 3000\n"},
    {"ACommentOfAStateBlockIsLeftAlone", MCodeFile::StateFile,
     "[State 0]\n"
     "x = a+b ; a+b\n",
     0, All, false,
     "[State 0]\n"
     "x\t= a + b\t\t; a+b\n"},
    {"ACommentedOutKeyLineGetsNoSpace", MCodeFile::CharFile,
     "[Data]\n"
     "power = 3000\n"
     ";life=1000\n",
     0, All, false,
     "[Data]\n"
     "power\t= 3000\n"
     ";life=1000\n"},
    {"LinesBeforeTheFirstHeaderAreOnlyTrimmed", MCodeFile::CharFile,
     "[Data]\n"
     "  life = 1000   ; hit points\n"
     "[Size]\n"
     "xscale = 1 ; width\n",
     1, All, false,
     "[Data]\n"
     "life = 1000   ; hit points\n"
     "[Size]\n"
     "xscale\t= 1\t\t; width\n"},
    {"ContactBoxesGetOneTab", MCodeFile::AnimationFile,
     "[Begin Action 0]\n"
     "  Clsn2: 1\n"
     "    Clsn2[0] = -10, 0, 10, -60\n"
     "0,0, 0,0, 5\n",
     1, All, false,
     "[Begin Action 0]\n"
     "Clsn2: 1\n"
     "\tClsn2[0] = -10, 0, 10, -60\n"
     "0,0, 0,0, 5\n"},
    {"CommentsAfterLinesWithoutKeyLineUp", MCodeFile::AnimationFile,
     "[Begin Action 0]\n"
     "0,0, 0,0, 5 ; first\n"
     "0,1, 0,0, 10 ; second\n",
     0, All, false,
     "[Begin Action 0]\n"
     "0,0, 0,0, 5\t\t\t; first\n"
     "0,1, 0,0, 10\t\t; second\n"},
    {"WhitespaceLinesBecomeEmpty", MCodeFile::CharFile,
     "[Data]\n"
     "   \n"
     "\t\n"
     "power = 3000\n",
     0, All, true,
     "[Data]\n"
     "\n"
     "\n"
     "power\t= 3000\n"},
};

class Reformatting : public ::testing::TestWithParam<Reformat>
{
};

TEST_P(Reformatting, GivesTheText)
{
    const Reformat& c = GetParam();
    EngineDocument document(c.kind);
    document.fromString(QString::fromUtf8(c.text));
    MCodeReformatter(document).reformat(c.first, c.last, c.indentOnly);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.expected));
    expectOneUndoStep(document, QString::fromUtf8(c.text));

    // The first run left its step on the stack; without this the check for a second step would
    // fail even when the second run does nothing.
    document.clearUndoRedoStacks();
    MCodeReformatter(document).reformat(c.first, c.last, c.indentOnly);
    EXPECT_EQ(document.toPlainText(), QString::fromUtf8(c.expected)) << "second run";
    EXPECT_FALSE(document.isUndoAvailable());
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Reformatting, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Reformat>& info) { return std::string(info.param.name); });

TEST(Reformat, TheEngineDocumentIndentsAndFormats)
{
    MCodeDocument document(MCodeFile::StateFile);
    // The parser and the parse option are set before the text is loaded, so that the text is
    // parsed with them.
    document.setParser(&EngineDocument::descriptorParser());
    document.setOption(QStringLiteral("parseCode"), true);
    const QString text = QStringLiteral("[State 0]\n  x = time>5&&!var(1)\n");
    document.fromString(text);
    document.reformatCode(0, 1, true);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[State 0]\nx\t= time>5&&!var(1)\n"));
    // Returns to the raw text, so that the full format below starts from the same input as the
    // indentation did.
    document.undo();
    document.reformatCode(0, 1, false);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[State 0]\nx\t= time > 5 && !var(1)\n"));
    document.undo();
    EXPECT_EQ(document.toPlainText(), text);
}

TEST(GroupIndex, ConstantsBlocksAreClassOne)
{
    // Case doesn't matter and the text after the name may be a bracket, a comment's end or nothing
    // at all, but the name itself must fit exactly: a space inside the brackets or a longer word
    // gives class 0. A lone bracket checks that a header without a name is handled.
    const struct
    {
        const char* header;
        int index;
    } headers[] = {
        {"[Data]", 1},       {"[data]", 1},          {"[SIZE]", 1},        {"[Velocity]", 1},
        {"[Movement]", 1},   {"[Data] ; c", 1},      {"[Data", 1},         {"[Data ]", 0},
        {"[ Data]", 0},      {"[DataX]", 0},         {"[Statedef 0]", 0},  {"[", 0},
    };
    // The header is added to the message because all rows share one expectation.
    for (const auto& h : headers)
        EXPECT_EQ(MCodeReformatter::groupIndex(QString::fromLatin1(h.header)), h.index) << h.header;
}

TEST(Reformat, AFormattedRangeAddsNoUndoStep)
{
    EngineDocument document(MCodeFile::CharFile);
    // Already in final form: both keys reach column 8 with one tab, and "= 3000" ends at 14, so
    // two tabs put the comment at 20. Replacing text by equal text would still leave an undo step,
    // which the last check would catch.
    document.fromString(QStringLiteral("[Data]\npower\t= 3000\t\t; c\nlife\t= 1\n"));
    const QString text = document.toPlainText();
    MCodeReformatter(document).reformat(0, All, false);
    EXPECT_EQ(document.toPlainText(), text);
    EXPECT_FALSE(document.isUndoAvailable());
}

// Inputs that must neither crash nor change more than whitespace.
TEST(Reformat, SurvivesBadInput)
{
    // Mostly the characters the passes look at, the rest anything at all.
    const QString syntax = QStringLiteral("[]=;\"\\ \t\n-+!~&|<>:,0aS");
    // The header comes first so that the noise after it falls into a state block, where values get
    // their operators spaced.
    QString binary = QStringLiteral("[State 0]\n");
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        // Values 0 to 6 out of ten pick a syntax character; the rest take any 16-bit unit,
        // including control characters and lone surrogates.
        binary += random.bounded(10) < 7 ? syntax.at(int(random.bounded(syntax.size())))
                                         : QChar(ushort(random.bounded(0x10000)));
    }
    // The piece has 10 characters, so this is one value of a million characters. The next text has
    // runs of 1048576 spaces and tabs. A pass whose cost grew with the square of the line length
    // would stall on them.
    const QString longValue = QStringLiteral("[State 0]\nx = ") + QStringLiteral("a+b-1,\"c\" ").repeated(100000);
    const QString longSpaces = QStringLiteral("[State 0]\nx") + QString(1 << 20, QLatin1Char(' ')) + QStringLiteral("= 1")
                               + QString(1 << 20, QLatin1Char('\t')) + QStringLiteral("; c");
    for (const QString& text : {binary, longValue, longSpaces, QString()}) {
        for (bool indentOnly : {false, true}) {
            EngineDocument document(MCodeFile::StateFile);
            document.fromString(text);
            // Taken from the document and not from the input, because QTextDocument turns some
            // characters, such as paragraph separators, into line breaks. Comparing with the raw
            // text would blame the reformatter for that.
            const QString before = document.toPlainText();
            MCodeReformatter(document).reformat(0, All, indentOnly);
            // Compares line by line, so neither a lost character nor a moved line break goes
            // unnoticed.
            EXPECT_EQ(linesWithoutWhitespace(document.toPlainText()), linesWithoutWhitespace(before));
        }
    }
}

TEST(Reformat, AnEmptyOrReversedRangeDoesNothing)
{
    EngineDocument document(MCodeFile::CharFile);
    document.fromString(QStringLiteral("[Data]\n life = 1\n"));
    MCodeReformatter(document).reformat(1, 0, false);
    MCodeReformatter(document).reformat(5, 9, false);
    EXPECT_EQ(document.toPlainText(), QStringLiteral("[Data]\n life = 1\n"));
    EXPECT_FALSE(document.isUndoAvailable());
}

// The definition files of the fixtures (animations too, for their contact boxes), formatted whole.
struct ContentFile
{
    const char* path;
    int kind;
};

void PrintTo(const ContentFile& f, std::ostream* os)
{
    *os << f.path;
}

// Paths are relative to the fixture folder. The kind is stated for each file because the extension
// doesn't settle it: .def serves characters, fonts, stages, storyboards and more.
const ContentFile contentFiles[] = {
    {"chars/EvilKen/storyboard/evilkenintro.def", MCodeFile::StoryboardFile},
    {"chars/raptor/raptor.air", MCodeFile::AnimationFile},
    {"chars/raptor/raptor.cmd", MCodeFile::CommandFile},
    {"chars/raptor/raptor.cns", MCodeFile::StateFile},
    {"chars/raptor/raptor.def", MCodeFile::CharFile},
    {"chars/ryuu/ryuu.air", MCodeFile::AnimationFile},
    {"chars/ryuu/ryuu.cmd", MCodeFile::CommandFile},
    {"chars/ryuu/ryuu.cns", MCodeFile::StateFile},
    {"chars/ryuu/ryuu.def", MCodeFile::CharFile},
    {"chars/sonic/attack.cns", MCodeFile::StateFile},
    {"chars/sonic/common1.cns", MCodeFile::StateFile},
    {"chars/sonic/sonic.air", MCodeFile::AnimationFile},
    {"chars/sonic/sonic.cmd", MCodeFile::CommandFile},
    {"chars/sonic/sonic.cns", MCodeFile::StateFile},
    {"chars/sonic/sonic.def", MCodeFile::CharFile},
    {"data/3S/intro.def", MCodeFile::StoryboardFile},
    {"data/3S/select.def", MCodeFile::SelectFile},
    {"data/3S/sf3ts_lifebars.def", MCodeFile::FightFile},
    {"data/3S/system.def", MCodeFile::MotifFile},
    {"data/common1.cns", MCodeFile::StateFile},
    {"data/fightfx.air", MCodeFile::AnimationFile},
    {"font/COMBOP1.def", MCodeFile::FontFile},
    {"font/NAME_LIFEBAR.def", MCodeFile::FontFile},
    {"font/POWERBAR_P1.def", MCodeFile::FontFile},
    {"font/POWERBAR_P2.def", MCodeFile::FontFile},
    {"font/SYSTEM_FONT.def", MCodeFile::FontFile},
    {"font/TIMER.def", MCodeFile::FontFile},
    {"font/f-4x6.def", MCodeFile::FontFile},
    {"stages/LightHouse1.1.def", MCodeFile::StageFile},
    {"stages/mrhodesert.def", MCodeFile::StageFile},
    {"stages/pacman.def", MCodeFile::StageFile},
};

class ContentFormatting : public ::testing::TestWithParam<std::tuple<ContentFile, bool>>
{
protected:
    // The codecs must be set up before the first file is decoded; once for the whole suite is
    // enough.
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
};

TEST_P(ContentFormatting, ChangesWhitespaceOnlyInOneUndoStep)
{
    const ContentFile& f = std::get<0>(GetParam());
    const bool indentOnly = std::get<1>(GetParam());
    int codec = -1;
    const QString text = KV::TextCodecs::stringFromData(KVTest::readFile(KVTest::fixturePath(QString::fromLatin1(f.path))), &codec);
    // An empty text would pass all the checks below without testing anything, so a file that gives
    // no text ends the test here.
    ASSERT_FALSE(text.isEmpty()) << f.path;
    EngineDocument document(f.kind);
    document.fromString(text);
    // Read back from the document, so that changes made by loading don't count as changes made by
    // formatting.
    const QString original = document.toPlainText();

    MCodeReformatter(document).reformat(0, All, indentOnly);
    const QString formatted = document.toPlainText();
    EXPECT_EQ(linesWithoutWhitespace(formatted), linesWithoutWhitespace(original)) << f.path;
    // A file that is already in shape produces no step, so there is nothing to undo.
    if (formatted != original)
        expectOneUndoStep(document, original);

    // The formatted text is the input of the second run, which must find nothing left to do and so
    // leave the emptied stack empty.
    document.clearUndoRedoStacks();
    MCodeReformatter(document).reformat(0, All, indentOnly);
    EXPECT_EQ(document.toPlainText(), formatted) << f.path;
    EXPECT_FALSE(document.isUndoAvailable()) << f.path;
}

// Pairs each file with both modes, so each is tested once with formatting and once with
// indentation only.
INSTANTIATE_TEST_SUITE_P(Content, ContentFormatting,
                         ::testing::Combine(::testing::ValuesIn(contentFiles), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<ContentFile, bool>>& info) {
                             // Test names can't hold slashes, dots or hyphens, so these become
                             // underscores: chars/raptor/raptor.air gives
                             // chars_raptor_raptor_air_format. The whole path is used because
                             // names must be unique, and common1.cns occurs in two folders.
                             std::string name = std::get<0>(info.param).path;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             }
                             // The suffix tells the two modes of a file apart; without it both
                             // tests would have the same name.
                             return name + (std::get<1>(info.param) ? "_indent" : "_format");
                         });

} // namespace
