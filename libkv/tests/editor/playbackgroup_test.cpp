#include "kv/editor/playbackgroup.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

enum State { Play, Loop, Pause, Stop, StateCount };
constexpr int NoClick = -1;

// Four checkable actions, one per state, each with a spy on its toggles.
struct Player
{
    Player()
    {
        for (int state = 0; state < StateCount; ++state) {
            actions.push_back(std::make_unique<QAction>(nullptr));
            actions.back()->setCheckable(true);
            toggles.push_back(std::make_unique<QSignalSpy>(actions.back().get(), &QAction::toggled));
            group.add(state, actions.back().get());
        }
    }

    std::vector<bool> checks() const
    {
        std::vector<bool> checked;
        for (const auto& action : actions)
            checked.push_back(action->isChecked());
        return checked;
    }

    std::vector<std::unique_ptr<QAction>> actions;
    std::vector<std::unique_ptr<QSignalSpy>> toggles;
    KV::PlaybackGroup group;
};

std::vector<bool> only(int state)
{
    std::vector<bool> checked(StateCount, false);
    if (state >= 0 && state < StateCount)
        checked[size_t(state)] = true;
    return checked;
}

} // namespace

// The owner answers a click, or a change of the player's own, by showing the state the
// player is in: exactly that action is checked, whatever the click did to its own check,
// and showing emits no toggle that would run a command again.
TEST(PlaybackGroup, TheStateThePlayerIsInIsTheOneChecked)
{
    const struct
    {
        const char* name;
        int before;
        int clicked;
        int after;
    } cases[] = {
        {"play from stopped", Stop, Play, Play},
        {"play again while playing", Play, Play, Play},
        {"loop while playing", Play, Loop, Loop},
        {"pause while playing", Play, Pause, Pause},
        {"stop while paused", Pause, Stop, Stop},
        {"stop again while stopped", Stop, Stop, Stop},
        {"pause refused while stopped", Stop, Pause, Stop},
        {"pause again while paused", Pause, Pause, Pause},
        {"the player ends by itself", Play, NoClick, Stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Player player;
        player.group.show(c.before);
        ASSERT_EQ(player.checks(), only(c.before));
        for (const auto& spy : player.toggles)
            spy->clear();
        if (c.clicked != NoClick)
            player.actions.at(size_t(c.clicked))->trigger();
        player.group.show(c.after);
        EXPECT_EQ(player.checks(), only(c.after));
        for (int state = 0; state < StateCount; ++state)
            EXPECT_EQ(player.toggles.at(size_t(state))->count(), state == c.clicked ? 1 : 0) << state;
        for (int state = 0; state < StateCount; ++state)
            EXPECT_EQ(player.group.isShown(state), state == c.after) << state;
    }
}

// A state without an action unchecks them all and counts as shown; an action that is gone
// is left out.
TEST(PlaybackGroup, StatesWithoutAnActionAndActionsThatAreGone)
{
    Player player;
    player.group.show(Play);
    player.group.show(StateCount);
    EXPECT_EQ(player.checks(), only(NoClick));
    EXPECT_TRUE(player.group.isShown(StateCount));

    player.actions.at(Pause).reset();
    player.group.show(Pause);
    EXPECT_TRUE(player.group.isShown(Pause));
    EXPECT_FALSE(player.actions.at(Stop)->isChecked());
    player.group.show(Stop);
    EXPECT_TRUE(player.actions.at(Stop)->isChecked());
}
