#include "support/enginedocument.h"

#include <gtest/gtest.h>

namespace {

// One broken line among correct ones and what it is told, "line: message" with lines
// from 1.
struct BrokenLine
{
    int fileType;
    const char* text;
    const char* messages;
    quint32 version = 0;
};

const BrokenLine brokenLines[] = {
    // Headers.
    {MCodeFile::StageFile, "[Info]\nname = \"x\"\n[Files]\n",
     "3: Block invalid for the type of the current project"},
    {MCodeFile::StateFile, "[Statedef 200, foo]\n", "1: You should not be naming this type of block"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200\n",
     "2: Invalid block State"},
    {MCodeFile::StateFile, "[Foo Bar]\nfoo = 1\n", "1: Unknown block header"},
    {MCodeFile::StateFile, "[Statedef 200]\ntype = S\n[State 200, 1] x\n",
     "3: Syntax error - code ends before line"},
    // A controller type the engine does not know makes it refuse the file.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Juggle\n",
     "3: Unknown state controller type 'Juggle'"},
    // Parameters.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\nfoo = 1\n",
     "5: Unknown parameter 'foo' for 'ChangeState' block"},
    {MCodeFile::CharFile, "[Info]\npal.defaults = 1,2,3,4,5,6,7,8,9,10,11,12,13\n",
     "2: Maximum of '12' reached"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\nctrl = 1 2\n",
     "5: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = (1\n",
     "4: Unexpected token: expected ) got End of Line"},
    // A stray closing parenthesis is told on its line; the lines after it parse as before.
    {MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\ntrigger1 = Time = 2)\nvalue = 0\n"
     "[State 200, 2]\ntype = ChangeState\ntrigger1 = Time = 3\nvalue = 0\n",
     "4: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = VarSet\nvar(1024) = 1\n",
     "4: Index out of range '1024'"},
    {MCodeFile::CharFile, "[Files]\npal1024 = x.act\npal12 = y.act\n",
     "2: Index out of range 'pal1024'"},
    {MCodeFile::StateFile, "[Size]\nweight = 10\n", "2: Invalid parameter for current project version",
     0x02000000},
    {MCodeFile::StageFile, "[StageInfo]\nhires = 1\n", "2: Parameter deprecated in M.U.G.E.N 1.0",
     0x02000000},
    {MCodeFile::SelectFile, "[Characters]\nkfm, stages/x.def, foo = 1\n", "2: Invalid option 'foo'"},
    // Animation lines.
    {MCodeFile::AnimationFile, "[Begin Action 0]\nHello\n", "2: Unknown identifier 'Hello' for animation"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\nInterpolate Spin\n0,0, 0,0, 5\n",
     "2: Unknown interpolation 'Spin'"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0, 5, X\n", "2: Unknown flip type 'X'"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0, 5, H, Q\n", "2: Unknown transparency 'Q'"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0\n",
     "2: Unexpected token: expected , got End of Line"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\nClsn2[0] = 1, 2, 3, 4, 5, 6\n0,0, 0,0, 5\n",
     "2: Syntax error - code ends before line"},
};

class BrokenLines : public ::testing::TestWithParam<BrokenLine>
{
};

TEST_P(BrokenLines, ReportTheirMessageOnTheirLine)
{
    const BrokenLine& b = GetParam();
    EngineDocument document(b.fileType);
    if (b.version)
        document.setVersion(b.version);
    document.fromString(QString::fromLatin1(b.text));
    EXPECT_EQ(document.messages().join(QLatin1Char('|')).toStdString(), b.messages) << b.text;
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenLines, ::testing::ValuesIn(brokenLines));

} // namespace
