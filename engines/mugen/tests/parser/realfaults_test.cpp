// Faults the engine refuses a file for: unknown controller types and missing required
// parameters, also in a character file that is its own state and command file; and
// headers the engine takes only once.
#include "support/enginedocument.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

// Every message as "line: level: text", lines from 1.
QStringList faultMessages(const EngineDocument& document)
{
    // Messages are kept in the order the document lists them, so the comparisons below check order
    // and number as well as wording.
    QStringList out;
    KV::Messages* list = document.fileMessages();
    for (int i = 0, n = list->count(KV::Message::All); i < n; ++i) {
        const KV::Message m = list->at(unsigned(i), KV::Message::All);
        // A type that is neither Error nor Warning comes out as "note", so such a message still
        // shows up and fails a case that expects none.
        const char* level = m.type == KV::Message::Error ? "error" : m.type == KV::Message::Warning ? "warning" : "note";
        // Message lines count from 0, hence the + 1. Level and text go in through one arg call
        // that fills both places in a single pass, so a percent sign in the message text is not
        // taken for a place marker.
        out << QStringLiteral("%1: %2: %3").arg(m.line + 1).arg(QLatin1String(level), m.text);
    }
    return out;
}

// One text to read and the full list of messages it must give. An empty list is a check too: the
// text must give no message at all.
struct FaultCase
{
    // Becomes the last part of the test's name, so it has to be unique in its table and made of
    // letters, digits or underscores, or gtest refuses it.
    const char* name;
    // Decides how the text is read. The same [Statedef] text is given as a state file, a command
    // file or a character file.
    int kind;
    const char* text;
    QStringList expected;
};

const FaultCase faultCases[] = {
    {"UnknownControllerType", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = NoSuchController\ntrigger1 = 1\nvalue = 3\n",
     {"3: error: Unknown state controller type 'NoSuchController'"}},
    {"KnownControllerType", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = 3\n", {}},
    {"ChangeStateWithoutValue", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nctrl = 1\n",
     {"2: error: Missing required parameter 'value'"}},
    {"ValueCommentedOut", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\n;value = 3\n",
     {"2: error: Missing required parameter 'value'"}},
    {"TypeBelowTheParameters", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntrigger1 = 1\nvalue = 3\ntype = ChangeState\n", {}},
    {"HitDefWithoutAttr", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = HitDef\ntrigger1 = 1\ndamage = 10\n",
     {"2: error: Missing required parameter 'attr'"}},
    {"ControllerInCommandFile", MCodeFile::CommandFile,
     "[Statedef -1]\n[State -1, a]\ntype = ChangeState\ntriggerall = command = \"x\"\ntrigger1 = 1\n",
     {"2: error: Missing required parameter 'value'"}},
    {"CommandWithoutCommand", MCodeFile::CommandFile, "[Command]\nname = \"x\"\ntime = 10\n",
     {"1: error: Missing required parameter 'command'"}},
    {"CommandWithoutName", MCodeFile::CommandFile, "[Command]\ncommand = a\n",
     {"1: error: Missing required parameter 'name'"}},
    {"CommandComplete", MCodeFile::CommandFile, "[Command]\nname = \"x\"\ncommand = a\n", {}},
    {"CharacterIsItsOwnStateFile", MCodeFile::CharFile,
     "[Files]\ncns = self.def\n[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\n"
     "[State 200, b]\ntype = ChangeState\ntrigger1 = 1\nvalue = 0\n",
     {"4: error: Missing required parameter 'value'"}},
    {"CharacterIsItsOwnCommandFile", MCodeFile::CharFile,
     "[Files]\ncmd = self.def\n[Command]\nname = \"x\"\n[Command]\nname = \"y\"\ncommand = a\n",
     {"3: error: Missing required parameter 'command'"}},
    {"CharacterUnknownController", MCodeFile::CharFile,
     "[Files]\ncns = self.def\n[Statedef 200]\n[State 200, a]\ntype = Nope\ntrigger1 = 1\n",
     {"5: error: Unknown state controller type 'Nope'"}},
    {"RepeatedStatedef", MCodeFile::StateFile, "[Statedef 200]\n[Statedef 201]\n[Statedef 200]\n[Statedef 200]\n",
     {"3: warning: State 200 is defined more than once; the engine uses the first definition",
      "4: warning: State 200 is defined more than once; the engine uses the first definition"}},
    {"RepeatedAction", MCodeFile::AnimationFile,
     "[Begin Action 5]\n5,0, 0,0, 10\n[Begin Action 6]\n5,0, 0,0, 10\n[Begin Action 5]\n5,1, 0,0, 10\n",
     {"5: warning: Action 5 is defined more than once; the engine uses the first definition"}},
    {"StateBlocksAreNoRepeats", MCodeFile::StateFile, "[Statedef 5]\n[State 5, 5]\ntype = Null\ntrigger1 = 1\n", {}},
};

class Faults : public ::testing::TestWithParam<FaultCase>
{
};

TEST_P(Faults, ReportTheirLevel)
{
    const FaultCase& c = GetParam();
    // The kind is given before the text, because the text is read according to it.
    EngineDocument document(c.kind);
    document.fromString(QString::fromLatin1(c.text));
    // Joining makes one string of each side, so that a failure prints readable lines. Two empty
    // lists both join to an empty string and compare equal.
    EXPECT_EQ(faultMessages(document).join(QLatin1Char('\n')).toStdString(),
              c.expected.join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, Faults, ::testing::ValuesIn(faultCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Each controller and the parameter it cannot do without.
struct Requirement
{
    // Goes into the type line of the block and also names the failing entry in the trace.
    const char* controller;
    const char* param;
    // A complete line that sets param, used to show that adding it is enough to silence the
    // message.
    const char* line;
};

// Add a row when another controller gets a required parameter. The test expects exactly one
// message for the bare block, so a controller with two required parameters does not fit this
// table.
const Requirement requirements[] = {
    {"ChangeState", "value", "value = 0"},       {"SelfState", "value", "value = 0"},
    {"TargetState", "value", "value = 0"},       {"HitDef", "attr", "attr = S, NA"},
    {"PlaySnd", "value", "value = 0, 0"},        {"ChangeAnim", "value", "value = 0"},
    {"ChangeAnim2", "value", "value = 0"},       {"CtrlSet", "value", "value = 1"},
    {"Explod", "anim", "anim = 0"},              {"LifeAdd", "value", "value = 1"},
    {"LifeSet", "value", "value = 1"},           {"PowerAdd", "value", "value = 1"},
    {"PowerSet", "value", "value = 1"},          {"TargetLifeAdd", "value", "value = 1"},
    {"TargetPowerAdd", "value", "value = 1"},    {"AssertSpecial", "flag", "flag = NoWalk"},
    {"StopSnd", "channel", "channel = 0"},       {"VarRandom", "v", "v = 0"},
};

TEST(Requirements, EachControllerReportsItsMissingParameterOnce)
{
    for (const Requirement& r : requirements) {
        // The loop is a single test, so without the trace a failure would not tell which
        // controller it belongs to.
        SCOPED_TRACE(r.controller);
        // The block holds a type and a trigger but no parameter. Its header is the second line,
        // which is the line number in the expected message.
        const QString head = QStringLiteral("[Statedef 200]\n[State 200, a]\ntype = %1\ntrigger1 = 1\n")
                                 .arg(QLatin1String(r.controller));
        EngineDocument without(MCodeFile::StateFile);
        without.fromString(head);
        // Comparing whole lists proves that the message comes once and that nothing else is
        // reported.
        EXPECT_EQ(faultMessages(without),
                  QStringList{QStringLiteral("2: error: Missing required parameter '%1'").arg(QLatin1String(r.param))});
        EngineDocument with(MCodeFile::StateFile);
        // The head ends with a line break, so the parameter becomes the fifth line, still inside
        // the same block.
        with.fromString(head + QLatin1String(r.line) + QLatin1Char('\n'));
        EXPECT_EQ(faultMessages(with), QStringList());
    }
}

// An edit anywhere in a block gives the messages a fresh read of the new text gives.
struct EditCase
{
    const char* name;
    int kind;
    const char* text;
    int line;
    // Takes the place of the whole line and may hold a line break to add lines. An empty string
    // removes the line together with its break.
    const char* replacement;
};

// No messages are listed here, since the fresh read supplies them. The edits are picked so that a
// line other than the edited one changes its state. In HeaderSplitsTheBlock the new header takes
// "value = 3" away from the first block, which then lacks it. In FirstOfRepeatsRemoved the second
// Statedef becomes the first, so one warning must go while the other stays.
const EditCase editCases[] = {
    {"ValueLineRemoved", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = 3\n[State 200, b]\n"
     "type = CtrlSet\ntrigger1 = 1\nvalue = 1\n",
     4, ""},
    {"ValueLineAdded", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\n", 3, "trigger1 = 1\nvalue = 2"},
    {"ValueCommentedOut", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = 3\n", 4, ";value = 3"},
    {"TypeChanged", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = 3\n", 2, "type = HitDef"},
    {"TypeMadeUnknown", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\n", 2, "type = Nope"},
    {"HeaderSplitsTheBlock", MCodeFile::StateFile,
     "[Statedef 200]\n[State 200, a]\ntype = ChangeState\ntrigger1 = 1\nvalue = 3\n", 3,
     "trigger1 = 1\n[State 200, b]"},
    {"CommandLineRemoved", MCodeFile::CommandFile, "[Command]\nname = \"x\"\ncommand = a\n[Command]\n", 2, ""},
    {"FirstOfRepeatsRenumbered", MCodeFile::StateFile, "[Statedef 200]\n[Statedef 200]\n", 0, "[Statedef 201]"},
    {"FirstOfRepeatsRemoved", MCodeFile::StateFile, "[Statedef 200]\n[Statedef 200]\n[Statedef 200]\n", 0, ""},
    {"RepeatMadeAbove", MCodeFile::StateFile, "[Statedef 201]\n[Statedef 200]\n", 0, "[Statedef 200]"},
    {"RepeatPastedAbove", MCodeFile::StateFile, "[Statedef 200]\n", 0, "[Statedef 200]\n[Statedef 200]"},
    {"FirstActionCommentedOut", MCodeFile::AnimationFile,
     "[Begin Action 1]\n1,0, 0,0, 1\n[Begin Action 1]\n1,0, 0,0, 1\n", 0, "; [Begin Action 1]"},
};

class FaultEdits : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(FaultEdits, MatchAFreshRead)
{
    const EditCase& c = GetParam();
    EngineDocument edited(c.kind);
    // The text is read in full before the edit, so the document already has messages that the edit
    // must bring up to date.
    edited.fromString(QString::fromLatin1(c.text));
    // The cursor starts at the beginning of the line, and moving to the end of the block with the
    // anchor kept selects its text without the line break.
    QTextCursor cursor(edited.findBlockByNumber(c.line));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // Taking in the break as well joins the next line to this place. Without it, an empty line
    // would be left and the lines below would keep their numbers, so the removal cases would not
    // test moved lines.
    if (!*c.replacement)
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    // Replaces the selection in the document as a user's edit would, without loading the text
    // again.
    cursor.insertText(QString::fromLatin1(c.replacement));

    // Reads the edited text from the start, so the two documents hold the same text and differ
    // just in how they came to it.
    EngineDocument fresh(c.kind);
    fresh.fromString(edited.toPlainText());
    EXPECT_EQ(faultMessages(edited).join(QLatin1Char('\n')).toStdString(),
              faultMessages(fresh).join(QLatin1Char('\n')).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, FaultEdits, ::testing::ValuesIn(editCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(Roles, SystemFileStaysOneWhateverItsKeys)
{
    // The document is created as NoFile, so the type compared below does not come from the
    // constructor. Both sides are cast to int so that gtest can compare and print them as numbers.
    EngineDocument document(MCodeFile::NoFile);
    document.fromString(QStringLiteral("[Files]\nspr = system.sff\nsnd = system.snd\nfont1 = f.fnt\n"));
    EXPECT_EQ(int(document.root().fileType()), int(MCodeFile::MotifFile));
}

} // namespace
