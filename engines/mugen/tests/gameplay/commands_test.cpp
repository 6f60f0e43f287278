// Command blocks of a character's command file: steps of the command strings, defaults,
// remapping, labels and the errors that end a parse.
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/character/mcommandstringreader.h"

#include "gameplay/charactertext.h"
#include "gameplay/damagedcopies.h"

#include "support/fixturefiles.h"
#include "support/kvtest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Engine {

// Stands in namespace Engine so that lookup by argument type finds it when GoogleTest compares
// whole vectors of steps.
bool operator==(const MCommandStep& a, const MCommandStep& b)
{
    return a.code == b.code && a.immediate == b.immediate;
}

// Used by GoogleTest to print the steps of a failed comparison, in hexadecimal like the codes in
// the tables below.
std::ostream& operator<<(std::ostream& out, const MCommandStep& step)
{
    return out << std::hex << step.code << (step.immediate ? " strict" : "");
}

} // namespace Engine

namespace {

using Engine::MCommands;
using Engine::MCommandStep;

constexpr unsigned Release = 0x10000;
constexpr unsigned F = 0x2000;

// Reads one command string with each button mapped to its own bit, in the order a, b, c, x, y, z,
// s: x is entry 3 and gives 0x80, s is entry 6 and gives 0x400. The steps are returned even when
// the read fails, so a caller that cares has to pass ok.
std::vector<MCommandStep> steps(const char* command, bool* ok = nullptr)
{
    const std::uint32_t remap[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400};
    std::vector<MCommandStep> out;
    const bool read = Engine::MCommandStringReader(remap).read(command, out);
    if (ok)
        *ok = read;
    return out;
}

struct StepCase
{
    const char* command;
    std::vector<MCommandStep> expected;
};

TEST(CommandSteps, ReadAsTheTableSays)
{
    // Directions combine bit by bit: D is 0x4000 and F is 0x2000, so DF is 0x6000. A hold time
    // sits above bit 21, where 30 is stored as 7. A direction given twice in a row gets a strict
    // release step put between, so "F, F" makes three steps. In "a + b" the blank ends the step
    // after a. One trailing comma is allowed, and an empty string succeeds without steps.
    const StepCase cases[] = {
        {"~30a", {{0x10 | Release | (7u << 22), false}}},
        {"~a", {{0x10 | Release, false}}},
        {"$D", {{0x4000 | 0x40000, false}}},
        {"/F", {{F | 0x20000, false}}},
        {">~F", {{F | Release, true}}},
        {"F, F", {{F, false}, {F | Release, true}, {F, true}}},
        {"DF, x+y", {{0x6000, false}, {0x80 | 0x100, false}}},
        {"UB,DB,UF", {{0x9000, false}, {0xC000, false}, {0x3000, false}}},
        {"a + b", {{0x10, false}}},
        {"a,", {{0x10, false}}},
        {"N, s", {{0x80000, false}, {0x400, false}}},
        {"", {}},
    };
    for (const StepCase& c : cases) {
        bool ok = false;
        EXPECT_EQ(steps(c.command, &ok), c.expected) << c.command;
        EXPECT_TRUE(ok) << c.command;
    }
}

TEST(CommandSteps, LongHoldTimesStayInTheirBits)
{
    const std::vector<MCommandStep> read = steps("~99999999999a");
    ASSERT_EQ(read.size(), 1u);
    // The mask keeps bits 0 to 21, all that lies below the hold time. The number is too large for
    // 32 bits, and its excess must not change the button or the release bit.
    EXPECT_EQ(read[0].code & 0x3FFFFFu, 0x10 | Release);
}

TEST(CommandSteps, MalformedStringsFail)
{
    // Blanks after the last comma make the difference to "a,", which is accepted above; blanks
    // alone fail too, although the empty string passes.
    for (const char* command : {"a,   ", "q", "a+", "F,,a", "  ", "~", ">"}) {
        bool ok = true;
        steps(command, &ok);
        EXPECT_FALSE(ok) << command;
    }
}

TEST(CommandSteps, MoreThanTheBufferHoldsFails)
{
    QByteArray command = "a";
    // Adds 255 repeats to the first a, 256 steps in all, which is exactly what still fits.
    // Repeated buttons get no release steps between them, so the count is that of the letters. The
    // ",b" below is step 257.
    for (int i = 1; i < 256; ++i)
        command += ",a";
    bool ok = false;
    EXPECT_EQ(steps(command.constData(), &ok).size(), 256u);
    EXPECT_TRUE(ok);
    command += ",b";
    steps(command.constData(), &ok);
    EXPECT_FALSE(ok);
    // The inserted release steps count as well.
    QByteArray repeated = "F";
    // 129 times F makes 129 steps plus 128 releases between them, 257 in all and one too many.
    for (int i = 1; i < 129; ++i)
        repeated += ",F";
    steps(repeated.constData(), &ok);
    EXPECT_FALSE(ok);
}

TEST(Commands, DefaultsAndOwnTimes)
{
    CharacterText text("[Command]\nname=\"x\"\ncommand=a\n"
                       "[Command]\nname=\"y\"\ncommand=b\nbuffer.time=45\ntime=40\n"
                       "[Command]\nname=\"z\"\ncommand=c\nbuffer.time=0\n");
    MCommands commands;
    ASSERT_TRUE(commands.parse(text.get()));
    ASSERT_EQ(commands.count, 3u);
    // Without times of its own a command gets 15 and a buffer time of 1. Buffer times end at 30,
    // so 45 becomes 30, while a 0 is kept.
    EXPECT_EQ(commands.commands[0].time, 15);
    EXPECT_EQ(commands.commands[0].bufferTime, 1);
    EXPECT_EQ(commands.commands[1].time, 40);
    EXPECT_EQ(commands.commands[1].bufferTime, 30);
    EXPECT_EQ(commands.commands[2].bufferTime, 0);

    CharacterText withDefaults("[Defaults]\ncommand.time=0\ncommand.buffer.time=45\n"
                               "[Command]\nname=\"x\"\ncommand=a\n");
    MCommands defaulted;
    ASSERT_TRUE(defaulted.parse(withDefaults.get()));
    // A default command time of 0 is raised to 1, and the default buffer time has the same upper
    // end of 30 as a command's own.
    EXPECT_EQ(defaulted.commands[0].time, 1);
    EXPECT_EQ(defaulted.commands[0].bufferTime, 30);
}

TEST(Commands, LabelsRecoveryAndRemap)
{
    // The remap turns a into b, so a step of a carries 0x20, and a+c carries 0x20 with 0x40. The
    // target q is no button, and the command made of x ends in code 1.
    CharacterText text("[Remap]\na=b\nx=q\n"
                       "[Command]\nname=\"hadouken\"\ncommand=D,DF,F,a\n"
                       "[Command]\nname=\"recovery\"\ncommand=x\n"
                       "[Command]\nname=\"kick\"\ncommand=b\n"
                       "[Command]\nname=\"hadouken\"\ncommand=D,DF,F,a+c\n");
    MCommands commands;
    ASSERT_TRUE(commands.parse(text.get()));
    ASSERT_EQ(commands.count, 4u);
    // Labels count distinct names from 1. The recovery command has label 0 and uses up no number,
    // so kick gets 2, and the second hadouken shares label 1 with the first.
    EXPECT_EQ(commands.commands[0].label, 1);
    EXPECT_EQ(commands.commands[1].type, Engine::MCommand::Recovery);
    EXPECT_EQ(commands.commands[1].label, 0);
    EXPECT_EQ(commands.commands[2].label, 2);
    EXPECT_EQ(commands.commands[3].label, 1);
    EXPECT_STREQ(commands.names[3].text(), "hadouken");
    EXPECT_EQ(commands.commands[0].steps.back().code, 0x20u);
    EXPECT_EQ(commands.commands[3].steps.back().code, 0x20u | 0x40u);
    EXPECT_EQ(commands.commands[1].steps.back().code, 1u);
}

struct ErrorCase
{
    QByteArray text;
    const char* message;
};

TEST(Commands, ErrorsEndTheParse)
{
    const ErrorCase cases[] = {
        {"[Defaults]\n", "Need at least 1 command\n"},
        {"[Command]\ncommand=a\n", "Command 1 missing name parameter\n"},
        {"[Command]\nname=x\ncommand=a\n", "Command 1 name not in quotes\n"},
        {"[Command]\nname=\"\ncommand=a\n", "Command 1 name not in quotes\n"},
        {"[Command]\nname=\"a\"\ncommand=a\n[Command]\nname=\"b\"\n", "Command 1 \"b\" missing command parameter\n"},
        {"[Command]\nname=\"a\"\ncommand=a, q\n", "Error in command: a\n"},
    };
    for (const ErrorCase& c : cases) {
        CharacterText text(c.text);
        MCommands commands;
        // Created after the text is loaded, so the exact comparison below sees only what parse()
        // reports.
        Reports reports;
        EXPECT_FALSE(commands.parse(text.get())) << c.text.constData();
        EXPECT_EQ(reports.errors(), c.message);
    }
}

TEST(Commands, The127thDistinctNameFails)
{
    QByteArray text;
    for (int i = 0; i < 127; ++i)
        text += "[Command]\nname=\"c" + QByteArray::number(i) + "\"\ncommand=a\n";
    // The text holds 127 blocks, c0 to c126. Cutting it at the last "[Command]" drops c126 and
    // leaves 126 distinct names, the most that still parse.
    CharacterText accepted(text.left(text.lastIndexOf("[Command]")));
    MCommands commands;
    EXPECT_TRUE(commands.parse(accepted.get()));
    EXPECT_EQ(commands.count, 126u);

    CharacterText refused(text);
    MCommands more;
    Reports reports;
    EXPECT_FALSE(more.parse(refused.get()));
    EXPECT_EQ(reports.errors(), "Player has too many commands. Only 128 unique commands labels allowed.\n");
}

struct LongLineCase
{
    const char* name;
    QByteArray text;
    const char* message;
};

// Lines are read 16383 characters at a time: a megabyte in a name, a command string, a
// comment or a section header parses or fails with the reader's own message.
TEST(Commands, MegabyteLines)
{
    using GameplayTest::megabyteLine;
    const QByteArray block = "[Command]\nname=\"x\"\ncommand=a\n";
    // In the first case the closing quote lies a megabyte in, far beyond the first piece read, so
    // the name counts as unquoted. An empty message marks a text that has to parse.
    const LongLineCase cases[] = {
        {"quoted name", "[Command]\n" + megabyteLine("name=\"").replace("\n", "\"\n") + "command=a\n",
         "Command 1 name not in quotes\n"},
        {"command", "[Command]\nname=\"x\"\n" + megabyteLine("command=a,", 'b'), ""},
        {"command of blanks", "[Command]\nname=\"x\"\n" + megabyteLine("command=a,", ' '), ""},
        {"comment", block + megabyteLine(";"), ""},
        {"header", megabyteLine("[Command") + "name=\"x\"\ncommand=a\n", "Need at least 1 command\n"},
    };
    for (const LongLineCase& c : cases) {
        CharacterText text(c.text);
        MCommands commands;
        Reports reports;
        // True only for an empty message: the parse must succeed exactly when no error is
        // expected.
        EXPECT_EQ(commands.parse(text.get()), *c.message == 0) << c.name;
        EXPECT_EQ(reports.errors(), c.message) << c.name;
    }
}

// The parameter is the path of a command file among the fixtures.
class CommandContent : public testing::TestWithParam<std::string>
{
};

TEST_P(CommandContent, ParsesWithoutError)
{
    CharacterText text(KVTest::readFile(QString::fromStdString(GetParam())));
    MCommands commands;
    Reports reports;
    EXPECT_TRUE(commands.parse(text.get())) << reports.errors();
    // Parsing may succeed and still complain, so silence is checked on its own. errors() keeps its
    // text after the first call, so asking again is harmless.
    EXPECT_EQ(reports.errors(), "");
    EXPECT_GT(commands.count, 0u);
}

// Truncated and damaged copies: parsed, or refused with a message.
TEST_P(CommandContent, SurvivesDamage)
{
    // A damaged copy may still parse, with or without messages; only a silent refusal fails the
    // test.
    for (const QByteArray& damaged : GameplayTest::damagedCopies(KVTest::readFile(QString::fromStdString(GetParam())))) {
        CharacterText text(damaged);
        MCommands commands;
        Reports reports;
        if (!commands.parse(text.get()))
            EXPECT_FALSE(reports.errors().empty());
    }
}

// Runs both tests above once for each *.cmd fixture, with fixtureTestName making the test names.
INSTANTIATE_TEST_SUITE_P(Fixtures, CommandContent, testing::ValuesIn(EngineTest::fixtureFiles({"*.cmd"})),
                         EngineTest::fixtureTestName);

} // namespace
