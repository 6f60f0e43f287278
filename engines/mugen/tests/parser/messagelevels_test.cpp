// The level of each kind of message follows what the engine does with the text: an error
// where it refuses the file, a warning where it ignores or misreads the text, nothing where
// it accepts it; and a fault gives one message.
#include "support/enginedocument.h"

#include "parser/engineversions.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase
{
    int fileType;
    const char* text;
    // "line: level: message" lines joined with "|".
    const char* messages;
    quint32 version = 0;
};

using ParserTest::V10;

const LevelCase levelCases[] = {
    // Ignored by the engine: unknown parameters, blocks and letters.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 0\nfoo = 1\n",
     "5: warning: Unknown parameter 'foo' for 'ChangeState' block"},
    {MCodeFile::FightFile, "[Combo]\nbogus = 1\n", "2: warning: Unknown parameter 'bogus' for 'Combo' block"},
    {MCodeFile::FightFile, "[Bogus Thing]\nbogus = 1\n", "1: warning: Unknown block header"},
    {MCodeFile::StageFile, "[Files]\n", "1: warning: Block invalid for the type of the current project"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200\n", "2: warning: Invalid block State"},
    {MCodeFile::StateFile, "[Statedef 200]\nvelset = 0, 0, 0\n",
     "2: warning: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = HitDef\nattr = S, NA\nhitflag = MAFP\n",
     "5: warning: Unknown hit flag 'P'"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = HitDef\nattr = S, NA\nanimtype = Qq\n",
     "5: warning: Unknown keyword 'Qq'"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = HitDef\nattr = S, NA\nfall recover = 1\n",
     "5: warning: Unexpected: expected = got Identifier ('recover')"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = HitDef\nattr = S, NA\nignorehitpause\n",
     "5: warning: Unexpected token: expected = got End of Line"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0, 5, H, Q\n", "2: warning: Unknown transparency 'Q'"},
    {MCodeFile::AnimationFile, "[Begin Action 0]\n0,0, 0,0\n", "2: warning: Unexpected token: expected , got End of Line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = DestroySelf\nrecursive = 1\n",
     "4: warning: Invalid parameter for current project version", V10},
    // Accepted: a hit flag given twice.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = HitDef\nattr = S, NA\nhitflag = MAFHL\n", ""},
    // Refused by the engine: triggers and expressions it cannot evaluate, command keys.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = bogus = 1\n",
     "4: error: Unknown trigger 'bogus'"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = HitOver!\n",
     "4: error: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = time, 1\n",
     "4: error: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = ChangeState\nvalue = 1 2\n",
     "4: error: Syntax error - code ends before line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = var(1 = 2\n",
     "4: error: Unexpected token: expected ) got End of Line"},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = const(data.bogus)\n",
     "4: error: Unknown constant 'data.bogus'"},
    {MCodeFile::CommandFile, "[Command]\nname = \"x\"\ncommand = Q\n", "3: error: Unknown command key"},
    {MCodeFile::CommandFile, "[Command]\nname = \"x\"\ncommand = /$x\n", "3: warning: Unknown command key"},
    // One message per fault: a trigger the version does not know, and a mismatch whose
    // tokens are left over.
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = ScreenWidth\n",
     "4: error: Trigger invalid for the current project version", V10},
    {MCodeFile::StateFile, "[Statedef 200]\n[State 200, 1]\ntype = Null\ntrigger1 = time = = 1\n",
     "4: error: Unexpected: expected Identifier got = ('=')"},
};

class MessageLevels : public ::testing::TestWithParam<LevelCase>
{
};

QString describe(const KV::Message& m)
{
    static const char* const levels[] = {"error", "warning", "information"};
    return QStringLiteral("%1: %2: %3").arg(m.line + 1).arg(QLatin1String(levels[qBound(0, int(m.type), 2)])).arg(m.text);
}

TEST_P(MessageLevels, FollowTheEngine)
{
    const LevelCase& c = GetParam();
    EngineDocument document(c.fileType);
    if (c.version)
        document.setVersion(c.version);
    document.fromString(QString::fromLatin1(c.text));
    QStringList found;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i)
        found << describe(list->at(unsigned(i), KV::Message::All));
    EXPECT_EQ(found.join(QLatin1Char('|')).toStdString(), c.messages) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, MessageLevels, ::testing::ValuesIn(levelCases));

} // namespace
