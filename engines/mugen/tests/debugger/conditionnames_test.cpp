// Conditions judged against the debug tree's names before they are armed: what does not parse
// and what names no value of the tree are refused with the reason, by the emulator as well;
// the names offered are the tree's, one entry standing for every entry of its list.
#include "debugger/testbreakpoint.h"

#include "debugger/memulator.h"
#include "debugger/values/mconditionnames.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A name has to lead to a value, so "players[0]" and "players" are unknown although they lie on
// the way to one. Indexes are held to the size of their list: var[59] is the last of 60, and
// var[60] is refused. They must be written plainly, without a sign or leading zero, and case
// counts.
TEST(ConditionNames, AreTheTreesValuesWithEveryEntryOfAListStandingForAll)
{
    const MConditionNames& names = MConditionNames::instance();
    struct Case
    {
        const char* name;
        bool known;
    };
    const Case cases[] = {
        {"players[0].life", true},
        {"players[1].life", true},
        {"players[12].power", true},
        {"players[0].var[0]", true},
        {"players[0].var[59]", true},
        {"players[0].var[60]", false},
        {"players[0].fvar[39]", true},
        {"players[0].sys.var[4]", true},
        {"players[0].sys.fvar[4]", true},
        {"players[0].sys.var[5]", false},
        {"players[1].targets[3].air.juggle", true},
        {"players[0].animation.action.no", true},
        {"state.machine[2]", true},
        {"state.machine[7]", true},
        {"state.machine[11]", true},
        {"explods[4].id", true},
        {"players[0]", false},
        {"players", false},
        {"Life", false},
        {"life", false},
        {"state.time", false},
        {"players[0].lif", false},
        {"players[-1].life", false},
        {"players[01].life", false},
        {"", false},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(names.knows(QString::fromLatin1(entry.name)), entry.known) << entry.name;

    // names() is narrower than knows(): players[1].life may be used in a condition, but the list
    // offers it only as players[0].life. The order is that of QString's operator<, which compares
    // by character code.
    const QStringList& offered = names.names();
    EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
    EXPECT_TRUE(offered.contains(QStringLiteral("players[0].life")));
    EXPECT_TRUE(offered.contains(QStringLiteral("players[0].sys.fvar[0]")));
    EXPECT_FALSE(offered.contains(QStringLiteral("players[1].life")));
    EXPECT_GT(offered.size(), 300);
}

// One unknown name anywhere refuses the whole condition, even beside a valid comparison. A single
// "=" is reported ahead of an unknown name, as "Time = 30" shows. A suggestion is given where a
// path ends in the same word apart from case: Life leads to players[0].life.
TEST(ConditionNames, AProblemSaysWhyTheConditionCouldNeverStop)
{
    const MConditionNames& names = MConditionNames::instance();
    struct Case
    {
        // Part of the expected message, not the whole of it.
        const char* condition;
        // Empty: no problem.
        const char* reason;
    };
    const Case cases[] = {
        {"", ""},
        {"players[0].life < 500", ""},
        {"players[0].life == 1000 && players[1].var[3] != 2", ""},
        {"!(players[0].fvar[2] >= 1.5) || players[0].power % 1000 == 0", ""},
        {"Life > 0", "did you mean players[0].life?"},
        {"Time > 0", "\"Time\" is no value of the debugger's tree"},
        {"state.time > 0", "\"state.time\" is no value of the debugger's tree"},
        {"players[0].life > 0 && Life < 2", "\"Life\""},
        {"Time = 30", "equality is written \"==\""},
        {"players[0].life = 30", "equality is written \"==\""},
        {"players[0].life >", "does not parse"},
        {"(players[0].life", "does not parse"},
    };
    for (const Case& entry : cases) {
        const QString problem = names.problem(QString::fromLatin1(entry.condition));
        // Needs its own branch: each string contains the empty one, so contains() would pass
        // whatever the problem said.
        if (*entry.reason == 0)
            EXPECT_TRUE(problem.isEmpty()) << entry.condition << ": " << qPrintable(problem);
        else
            EXPECT_TRUE(problem.contains(QString::fromLatin1(entry.reason))) << entry.condition << ": " << qPrintable(problem);
    }
}

TEST(ConditionNames, TheEmulatorRefusesABreakpointWhoseConditionCouldNeverStop)
{
    MEmulator emulator;
    QStringList output;
    QObject::connect(&emulator, &KV::BasicDebugger::outputString, [&](const QString& text) { output << text; });
    // The emulator has to give the very same answers as the shared name table, so what is judged
    // before arming and what is refused on arming agree.
    EXPECT_EQ(emulator.conditionProblem(QStringLiteral("Life > 0")),
              MConditionNames::instance().problem(QStringLiteral("Life > 0")));
    EXPECT_EQ(emulator.conditionNames(), MConditionNames::instance().names());

    TestBreakpoint refused(QStringLiteral("Life > 0"), 0, false, KV::BasicDebugger::Breakpoint::Frame);
    // A refusal shows in three places: the result, one call to ignore, and one line of output that
    // carries the suggestion.
    EXPECT_FALSE(emulator.addBreakpoint(&refused));
    EXPECT_EQ(refused.m_ignored, 1);
    // An ASSERT, as first() on an empty list is undefined.
    ASSERT_EQ(output.size(), 1);
    EXPECT_TRUE(output.first().contains(QLatin1String("players[0].life"))) << qPrintable(output.first());

    TestBreakpoint armed(QStringLiteral("players[0].life < 500"), 0, false, KV::BasicDebugger::Breakpoint::Frame);
    EXPECT_TRUE(emulator.addBreakpoint(&armed));
    EXPECT_EQ(armed.m_ignored, 0);
    // armed is declared after the emulator and so is destroyed before it; it is taken off while it
    // still exists.
    emulator.removeBreakpoint(&armed);
}

} // namespace
