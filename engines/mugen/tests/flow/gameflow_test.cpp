// A run's start, its screens' ending and chaining, and its teardown.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/support/merrorclipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Engine::MCommonLoop;
using Engine::MGameSystem;

// A run on a game folder of its own, with the options only (no fonts, no screenpack).
class GameRun
{
public:
    explicit GameRun(const QByteArray& extra = QByteArray())
        : m_folder(FlowTest::configText(extra))
    {
        // The member folder is already built when this body runs, which initialize relies on
        // because it receives that folder's path.
        MGameSystem::initialize(m_folder.path(), Engine::StartOptions | Engine::StartSoundOff, nullptr);
    }
    // A test may have released the run itself, which leaves the global null, hence the check. The
    // body runs before m_folder is destroyed, so the game folder still exists during the release.
    ~GameRun()
    {
        if (Engine::g_system)
            Engine::g_system->release();
    }
    MGameSystem& block() const { return *Engine::g_system; }

    // A screen that has ended, with frames still to run.
    void endScreen(MCommonLoop::ID id, int countdown) const
    {
        block().loop.id = id;
        block().loop.ended = true;
        block().loop.endCountdown = countdown;
    }

private:
    FlowTest::GameFolder m_folder;
};

TEST(GameFlow, StartsWithTheConfigurationAndTheOptions)
{
    GameRun run("[Config]\nhelpermax = 100");
    ASSERT_TRUE(MGameSystem::initied());
    const MGameSystem& s = run.block();
    EXPECT_EQ(s.helperMax, 56);
    EXPECT_EQ(s.playerCapacity, 60);
    EXPECT_TRUE(s.optionsLoaded);
    // Passing the stored seed through seedFor again changes nothing, which shows that it was
    // already brought into the generator's range.
    EXPECT_EQ(s.runSeed, Engine::MGameRandom::seedFor(std::int64_t(s.runSeed)));
    EXPECT_TRUE(s.gameFolder.endsWith('/'));
    EXPECT_TRUE(s.loop.ended);
    EXPECT_EQ(s.keys[0][1], int(Qt::Key_W));
    EXPECT_EQ(s.activeKeys[1][11], int(Qt::Key_0));
}

TEST(GameFlow, ReleaseEndsTheRun)
{
    {
        GameRun run;
        run.block().release();
        EXPECT_EQ(Engine::g_system, nullptr);
        EXPECT_FALSE(MGameSystem::initied());
    }
    // A block made by BlockScope alone has no started run, so stepping it throws a string literal.
    // The braces keep the line from being parsed as a function declaration.
    FlowTest::BlockScope notRunning{QString()};
    EXPECT_THROW(notRunning.block().stepGameFlow(), const char*);
}

TEST(GameFlow, AnEndedScreenRunsItsCountdownThenEndsTheRun)
{
    GameRun run;
    run.endScreen(MCommonLoop::Match, 10);
    // Ten more frames run; the last one ends the run.
    for (int frame = 0; frame < 9; ++frame) {
        // A step leaves phase at 8, so the test puts it back to 0 before the next frame.
        run.block().loop.phase = 0;
        EXPECT_TRUE(run.block().stepGameFlow()) << frame;
        EXPECT_EQ(run.block().loop.phase, 8);
    }
    run.block().loop.phase = 0;
    // The tenth step uses up the countdown of 10 and returns false, yet it still counts as a
    // frame: gameTick ends at 10, not 9.
    EXPECT_FALSE(run.block().stepGameFlow());
    EXPECT_EQ(run.block().gameTick, 10);
}

TEST(GameFlow, TheExitItemEndsTheTitleChain)
{
    const struct
    {
        const char* gameType;
        int exitItem;
    } cases[] = {{"VS", 10}, {"mugen", 10}, {"pve-survival", 4}, {"pve-team", 4}};
    for (const auto& c : cases) {
        GameRun run(QByteArray("[Rules]\ngametype = ") + c.gameType);
        // With a countdown of 0 a single step is enough to reach the decision about what follows
        // the screen.
        run.endScreen(MCommonLoop::ModeSelect, 0);
        // The number of the exit item depends on the game type, 10 for VS and mugen but 4 for the
        // two pve types, so the same choice can mean different things.
        run.block().menuChoice = c.exitItem;
        EXPECT_FALSE(run.block().stepGameFlow()) << c.gameType;
        EXPECT_TRUE(run.block().codeFile.isEmpty());
    }
}

TEST(GameFlow, AMatchWithoutCharactersDoesNotStart)
{
    GameRun run;
    EXPECT_FALSE(run.block().matchGameFlow(false));
    std::string errors(32 * 1024, '\0');
    // The size passed is one less than the buffer, which leaves a zero byte at the end for c_str.
    // The message is searched for because the ring may hold others from the start of the run.
    run.block().errorRing->dump(-1, &errors[0], 32 * 1024 - 1);
    EXPECT_NE(std::string(errors.c_str()).find("No character to choose from\n"), std::string::npos);
}

TEST(GameFlow, TheOptionsScreenStartsOnlyThroughItsFactory)
{
    GameRun run;
    // 7 is a marker. Starting the screen this way succeeds and clears ended, but the fade time is
    // left alone, so the usual screen setup has not touched it.
    run.block().loop.fadeInTime = 7;
    EXPECT_TRUE(run.block().beginGameFlow(MCommonLoop::Options, false));
    EXPECT_EQ(run.block().loop.fadeInTime, 7);
    EXPECT_FALSE(run.block().loop.ended);
}

} // namespace
