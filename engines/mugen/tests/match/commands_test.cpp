// How long a matched command stays active in a running fight: its buffer time counted down
// frame by frame, keys fed through the input system as the emulator view hands them on.
#include "engine/flow/mgamesystem.h"
#include "engine/flow/mpauserecord.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/player/mplayer.h"

#include "match/matchrig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Ryuu's files under a command file of the test's own, with every command name that ryuu's
// and the common states test; "a" and "a3" share the a button (the "f" key).
const char c_def[] = "[Info]\nname = \"Commands\"\nmugenversion = 1.0\n[Files]\ncmd = commands.cmd\ncns = ryuu.cns\n"
                     "st = ryuu.cns\nstcommon = common1.cns\nsprite = ryuu.sff\nanim = ryuu.air\nsound = ryuu.snd\n"
                     "pal1 = ryuu.act\n";
const char c_cmd[] = "[Defaults]\ncommand.time = 15\ncommand.buffer.time = 2\n"
                     "[Command]\nname = \"a\"\ncommand = a\nbuffer.time = 1\n"
                     "[Command]\nname = \"a3\"\ncommand = a\nbuffer.time = 3\n"
                     "[Command]\nname = \"b\"\ncommand = b\n"
                     "[Command]\nname = \"x\"\ncommand = x\nbuffer.time = 0\n"
                     "[Command]\nname = \"y\"\ncommand = y\nbuffer.time = 45\n"
                     "[Command]\nname = \"hold c\"\ncommand = /c\n"
                     "[Command]\nname = \"holdfwd\"\ncommand = /$F\n"
                     "[Command]\nname = \"holdback\"\ncommand = /$B\n"
                     "[Command]\nname = \"holdup\"\ncommand = /$U\n"
                     "[Command]\nname = \"holddown\"\ncommand = /$D\n"
                     "[Command]\nname = \"AoiHanaX\"\ncommand = D, F, x\n"
                     "[Command]\nname = \"recovery\"\ncommand = x+y\n"
                     "[Statedef -1]\n[State -1, none]\ntype = Null\ntrigger1 = 0\n";

struct Case
{
    const char* name;
    const char* command;
    char key;
    // Frames the key is held, from the first.
    int heldFrames;
    // The command's timer after each frame.
    std::vector<int> timer;
    // A SuperPause that froze the player runs this many frames more, inside its
    // end.cmd.buffer.time from the start.
    int pauseFrames = 0;
};

int labelOf(const Engine::MPlayer& p, const char* name)
{
    const Engine::MCommands& set = p.charData->commands;
    for (std::uint32_t i = 0; i < set.count; ++i) {
        if (std::strcmp(set.names[i].text(), name) == 0)
            return set.commands[i].label;
    }
    return -1;
}

std::vector<int> countdown(int from, int frames)
{
    std::vector<int> timer;
    for (int f = 0; f < frames; ++f)
        timer.push_back(from > f ? from - f : 0);
    return timer;
}

TEST(Commands, StayActiveForTheirBufferTime)
{
    // A button's press enters the command history on the next frame without a key event:
    // a tap (press, then release) is matched two frames on, a press held on one frame on.
    std::vector<int> y = {0, 0};
    for (int t : countdown(30, 32))
        y.push_back(t);
    const Case cases[] = {
        {"buffer time 1", "a", 'f', 1, {0, 0, 1, 0, 0}},
        {"buffer time 3 on the same button", "a3", 'f', 1, {0, 0, 3, 2, 1, 0}},
        {"the [Defaults] buffer time", "b", 'g', 1, {0, 0, 2, 1, 0}},
        {"buffer time 0 still shows the match", "x", 'r', 1, {0, 0, 1, 0}},
        {"buffer time 45 held to 30", "y", 't', 1, y},
        {"a press held on matches once", "a3", 'f', 6, {0, 3, 2, 1, 0, 0, 0}},
        {"a hold step while the key is down", "hold c", 'h', 4, {1, 1, 1, 1, 0, 0}},
        {"kept at 2 to the end of a pause", "a", 'f', 1, {0, 0, 1, 2, 2, 2, 1, 0}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchRig rig;
        ASSERT_TRUE(rig.started()) << rig.failure();
        rig.characterFrom(QStringLiteral("commands"), QStringLiteral("ryuu"));
        rig.write(QStringLiteral("chars/commands/commands.def"), c_def);
        rig.write(QStringLiteral("chars/commands/commands.cmd"), c_cmd);
        ASSERT_TRUE(rig.startMatch("commands", "raptor", "stages/pacman.def")) << rig.failure();
        ASSERT_TRUE(rig.runFrames(400)) << rig.failure();
        Engine::MGameSystem& s = *Engine::g_system;
        Engine::MPlayer& p = *rig.player(1);
        const int label = labelOf(p, c.command);
        ASSERT_GT(label, 0);
        if (c.pauseFrames) {
            Engine::MPauseRecord& pause = s.pauseRecords[1];
            pause.time = c.pauseFrames + 1;
            pause.endCmdBufferTime = c.pauseFrames + 2;
            p.superPauseMoveTime = 0;
        }
        std::vector<int> timer;
        for (std::size_t f = 0; f < c.timer.size(); ++f) {
            MatchRig::key(c.key, int(f) < c.heldFrames);
            ASSERT_TRUE(rig.runFrames(1)) << rig.failure();
            timer.push_back(p.commandActive[label]);
        }
        EXPECT_EQ(timer, c.timer);
    }
}

} // namespace
