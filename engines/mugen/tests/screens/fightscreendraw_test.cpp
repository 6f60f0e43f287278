// The 3S fight screen drawn headless over two players part-way through a round, and player
// 2's power bar, which faces left.
#include "support/screencapture.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mfightscreenteams.h"

#include "support/kvtest.h"

#include <gtest/gtest.h>

namespace {

void setPlayer(Engine::MPlayer& player, int life, int redLife, int power)
{
    player.lifeMax = 1000;
    player.life = life;
    player.lifeBar = life;
    player.redLife = redLife;
    player.powerMax = 3000;
    player.power = power;
    player.powerBar = power;
}

// A round of one player on each side, each team needing two wins.
Engine::MFightScreenTeams oneOnOne(Engine::MPlayer& first, Engine::MPlayer& second)
{
    Engine::MFightScreenTeams fight;
    fight.players[0] = &first;
    fight.players[1] = &second;
    for (Engine::MFightScreenTeams::Team& team : fight.teams) {
        team.memberCount = 1;
        team.winsNeeded = 2;
        team.winIcons[0] = -1;
    }
    return fight;
}

TEST(FightScreenDrawing, DrawsHeadlessOverARound)
{
    FlowTest::ScreenpackRun run(KVTest::fixturePath(QString()), "data/3S/system.def");
    ASSERT_EQ(run.failure(), "") << run.errors();
    Engine::MGameSystem& game = run.block();
    ASSERT_NE(game.fightScreen, nullptr);
    Engine::MReleased<Engine::MPlayer> first(Engine::MPlayer::create(nullptr));
    Engine::MReleased<Engine::MPlayer> second(Engine::MPlayer::create(nullptr));
    ASSERT_TRUE(first && second);
    setPlayer(*first, 700, 850, 2100);
    setPlayer(*second, 250, 400, 900);
    Engine::MFightScreenTeams fight = oneOnOne(*first, *second);
    fight.teams[0].wins = 1;
    fight.teams[0].winIcons[0] = 0;
    fight.roundTime = 45 * 60;
    const auto draw = [&] {
        game.fightScreen->render(0, fight);
        game.fightScreen->render(1, fight);
        game.fightScreen->render(2, fight);
    };
    EngineTest::RecordingScope recording(Engine::MSize{320, 240});
    draw();
    // Bars, the timer's digits and the win icon.
    EXPECT_GT(recording.recorder.packets.size(), 8u);
    const QImage image = EngineTest::captureFrame(Engine::MSize{320, 240}, draw);
    const QString path = EngineTest::saveCapture(image, QStringLiteral("fightscreen-3s"));
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    int lit = 0;
    for (int y = 0; y < image.height() / 4; y += 2)
        for (int x = 0; x < image.width(); x += 2)
            lit += qGray(image.pixel(x, y)) > 16;
    EXPECT_GT(lit, 200);
}

// Player 2's power bar faces left: its animation comes out mirrored, to the right of the
// bar's place, rather than to its left where the bar's window hides it.
TEST(FightScreenDrawing, TheFacingLeftPowerBarFillsItsWindow)
{
    FlowTest::ScreenpackRun run(KVTest::fixturePath(QString()), "data/3S/system.def");
    ASSERT_EQ(run.failure(), "") << run.errors();
    Engine::MGameSystem& game = run.block();
    ASSERT_NE(game.fightScreen, nullptr);
    const Engine::MLifeBar& bar = game.fightScreen->powerBars[1];
    ASSERT_EQ(bar.front.facing, -1);
    Engine::MReleased<Engine::MPlayer> first(Engine::MPlayer::create(nullptr));
    Engine::MReleased<Engine::MPlayer> second(Engine::MPlayer::create(nullptr));
    ASSERT_TRUE(first && second);
    Engine::MFightScreenTeams fight = oneOnOne(*first, *second);
    QImage shots[2];
    for (int full = 0; full < 2; ++full) {
        setPlayer(*first, 1000, 1000, 0);
        setPlayer(*second, 1000, 1000, full ? 3000 : 0);
        shots[full] = EngineTest::captureFrame(Engine::MSize{320, 240}, [&] {
                          for (int layer = 0; layer < 3; ++layer)
                              game.fightScreen->render(layer, fight);
                      }).convertToFormat(QImage::Format_RGB32);
        EngineTest::saveCapture(shots[full], QStringLiteral("powerbar-p2-%1").arg(full));
    }
    // The bar's window: its range from its place, over its rows.
    int filled = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = bar.pos.x + bar.range[0]; x <= bar.pos.x + bar.range[1]; ++x)
            filled += shots[0].pixel(x, y) != shots[1].pixel(x, y);
    EXPECT_GT(filled, 100);
}

} // namespace
