// Palette effects on the registered palette groups at the fight frame's end: a player's
// PalFX on its own group, BGPalFX and FightPalFX on the stage's groups, AllPalFX on the
// screen, and the darkening of a SuperPause; none of it allocates.
#include "effects/effectsrig.h"
#include "support/allocationcounter.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Engine::MPalFXInfo;
using Engine::MPlayer;

// The red add and green multiplier of an effect, as "add, mul".
std::string colourOf(const MPalFXInfo& fx)
{
    return std::to_string(fx.addR.value()) + ", " + std::to_string(fx.mulG.value());
}

std::string colour(bool changed, int add, int mul)
{
    return changed ? std::to_string(add) + ", " + std::to_string(mul) : "0, 256";
}

class PaletteGroups : public testing::Test, protected EffectsTest::EffectsRig
{
protected:
    // The registry a started game makes, here made by the test when the block has none.
    PaletteGroups()
    {
        if (!game().palGroups) {
            m_registry = std::make_unique<Engine::MGameSystem::PalGroups>();
            game().palGroups = m_registry.get();
        }
    }
    ~PaletteGroups() override
    {
        Engine::MGraphicsSystem::setScreenPaletteFX(MPalFXInfo{});
        game().matchPaused = false;
        if (m_registry)
            game().palGroups = nullptr;
    }

    static Engine::MGameSystem& game() { return *Engine::g_system; }

    // Players in slots 1 and 2 with the groups the match gives them, the first running the
    // controller, registered with the stage's groups.
    void start(const std::string& controller, unsigned version = 0x01000000u)
    {
        first = &player(1, effectCharacter(controller, version), 1);
        second = &player(2, effectCharacter("type = Null"), 2);
        for (MPlayer* p : {first, second})
            p->palGroup.masks[1] = 1u << (p->slot - 1);
        game().registerPalGroups();
        run(*first);
    }
    // The next frame's start of the registered effects, then the frame's end.
    static void frameEnd()
    {
        game().resetPalGroupsPalFX();
        game().gameLoopFrameEnd();
    }

    MPlayer* first = nullptr;
    MPlayer* second = nullptr;

private:
    std::unique_ptr<Engine::MGameSystem::PalGroups> m_registry;
};

TEST_F(PaletteGroups, EachControllerWritesItsOwnGroups)
{
    struct Case
    {
        const char* type;
        unsigned version;
        bool player;
        bool background;
        bool fight;
        bool screen;
    };
    // FightPalFX belongs to the extended versions.
    const Case cases[] = {{"PalFX", 0x01000000u, true, false, false, false},
                          {"BGPalFX", 0x01000000u, false, true, false, false},
                          {"FightPalFX", 0xE0000100u, false, false, true, false},
                          {"AllPalFX", 0x01000000u, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        start(std::string("type = ") + c.type + "\ntime = 10\nadd = 50, 0, 0\nmul = 256, 128, 256", c.version);
        frameEnd();
        const int r = 50;
        const int g = 128;
        EXPECT_EQ(colourOf(first->ownPalFX), colour(c.player, r, g));
        EXPECT_EQ(colourOf(second->ownPalFX), "0, 256");
        EXPECT_EQ(colourOf(game().bgGroupPalFX), colour(c.background, r, g));
        EXPECT_EQ(colourOf(game().fightGroupPalFX), colour(c.fight, r, g));
        EXPECT_EQ(colourOf(Engine::MGraphicsSystem::m_palFX), colour(c.screen, r, g));
        // Each frame starts the groups from neutral: the group effects do not add up.
        frameEnd();
        EXPECT_EQ(colourOf(first->ownPalFX), colour(c.player, r, g));
        EXPECT_EQ(colourOf(game().bgGroupPalFX), colour(c.background, r, g));
        Engine::MGraphicsSystem::setScreenPaletteFX(MPalFXInfo{});
        game().bgPalFX = game().fightPalFX = game().allPalFX = Engine::MPalFX();
        clear();
    }
}

TEST_F(PaletteGroups, AnEndedEffectStillResetsItsGroups)
{
    start("type = PalFX\ntime = 10\nadd = 50, 0, 0");
    frameEnd();
    first->ownPalFX.addR = 70;
    first->runningPalFX.time = 0;
    first->runningPalFX.resetPending = true;
    game().gameLoopFrameEnd();
    EXPECT_EQ(colourOf(first->ownPalFX), "0, 256");
    EXPECT_FALSE(first->runningPalFX.resetPending);
}

TEST_F(PaletteGroups, ASuperPauseDarkensAllButItsPlayer)
{
    struct Case
    {
        int darken;
        bool paused;
        int stage;
        int pauser;
        int other;
    };
    const Case cases[] = {{1, false, 128, 256, 128}, {0, false, 256, 256, 256}, {1, true, 256, 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.darken) + (c.paused ? " paused match" : ""));
        start("type = SuperPause\ntime = 30\ndarken = " + std::to_string(c.darken));
        game().matchPaused = c.paused;
        // What the frame's start makes of the running SuperPause.
        game().activePause = 1;
        for (int frame = 0; frame < 2; ++frame) {
            frameEnd();
            for (const MPalFXInfo* stage : {&game().bgGroupPalFX, &game().fightGroupPalFX}) {
                EXPECT_EQ(stage->mulR.value(), c.stage);
                EXPECT_EQ(stage->mulB.value(), c.stage);
            }
            EXPECT_EQ(first->ownPalFX.mulR.value(), c.pauser);
            EXPECT_EQ(second->ownPalFX.mulG.value(), c.other);
        }
        game().matchPaused = false;
        game().activePause = -1;
        game().pauseRecords[1].time = 0;
        clear();
    }
}

TEST_F(PaletteGroups, APausedMatchKeepsItsGroupsNeutral)
{
    start("type = PalFX\ntime = 10\nadd = 50, 0, 0");
    game().matchPaused = true;
    frameEnd();
    EXPECT_EQ(colourOf(first->ownPalFX), "0, 256");
}

TEST_F(PaletteGroups, FrameEndsAllocateNothing)
{
    start("type = SuperPause\ntime = 300\ndarken = 1");
    second->runningPalFX.time = -1;
    second->runningPalFX.addR = 20;
    game().bgPalFX.time = -1;
    game().bgPalFX.mulR = 128;
    game().activePause = 1;
    const EngineTest::AllocationCounter counter;
    for (int frame = 0; frame < 100; ++frame)
        frameEnd();
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(game().bgGroupPalFX.mulR.value(), 64);
    EXPECT_EQ(colourOf(second->ownPalFX), "20, 128");
}

} // namespace
