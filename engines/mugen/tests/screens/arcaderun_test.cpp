// An arcade run through the game flow on the 3S screenpack with characters of the content
// fixtures: each match the human side wins brings the ladder's next opponent, the
// last one the win screen, then the title.
#include "screens/menukeys.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mcharacters.h"
#include "engine/gameplay/match/mteam.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/screens/mcharselect.h"
#include "engine/screens/mselectinfo.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Engine::MCommonLoop;

using namespace MenuKeys;

// The content set's characters, stages and fonts with the 3S screenpack, whose roster is
// ryuu, raptor and ryuu again, two matches of them an arcade run.
QString makeSet(const QTemporaryDir& dir)
{
    const QString content = KVTest::fixturePath(QString());
    QDir().mkpath(dir.filePath(QStringLiteral("chars")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    for (const char* name : {"chars/ryuu", "chars/raptor", "stages", "font", "data/common1.cns",
                             "data/fightfx.air", "data/fightfx.sff", "data/common.snd"})
        QFile::link(content + QLatin1String(name), dir.filePath(QLatin1String(name)));
    const QDir pack(content + QStringLiteral("data/3S"));
    for (const QString& name : pack.entryList(QDir::Files)) {
        if (name != QLatin1String("select.def"))
            QFile::link(pack.filePath(name), dir.filePath(QStringLiteral("data/") + name));
    }
    QFile select(dir.filePath(QStringLiteral("data/select.def")));
    if (select.open(QIODevice::WriteOnly))
        select.write("[Characters]\nryuu, stages/pacman.def\nraptor, stages/pacman.def\nryuu, stages/pacman.def\n"
                     "[ExtraStages]\n[Options]\narcade.maxmatches = 2\nteam.maxmatches = 1\n");
    return dir.path();
}

class ArcadeRun : public testing::Test
{
protected:
    ArcadeRun()
        : run(makeSet(m_set), "data/system.def")
    {
    }
    void SetUp() override { ASSERT_EQ(run.failure(), "") << run.errors(); }

    Engine::MGameSystem& game() const { return run.block(); }
    MCommonLoop& loop() const { return game().loop; }

    // One frame of the select screen with side one's buttons.
    void selectFrame(int buttons)
    {
        loop().buttons = buttons;
        loop().inputPlayer = 0;
        loop().postInput(&loop());
        loop().postFrame(&loop());
        ++loop().frameCount;
    }
    // Side one picks the grid's first cell in arcade mode.
    void pickFirstCell()
    {
        game().menuChoice = 0;
        game().startSide = 0;
        game().showPlayer1 = game().showPlayer2 = true;
        ASSERT_TRUE(game().beginGameFlow(MCommonLoop::CharSelect, false));
        for (int f = 0; f < 5; ++f)
            selectFrame(0);
        // The screenpack starts the cursor on an empty cell far from the roster's.
        auto& screen = *static_cast<Engine::MCharSelect*>(loop().data);
        Engine::MCharSelect::Choice& choice = screen.choices[0];
        choice.cursorColumn = choice.shownColumn = choice.cursorRow = choice.shownRow = 0;
        selectFrame(ButtonA);
        selectFrame(0);
        ASSERT_TRUE(screen.teamDone[0]);
    }
    // One whole frame of the flow; false when the run ended.
    bool frame()
    {
        for (;;) {
            if (!game().stepGameFlow())
                return false;
            if (loop().phase == 8) {
                loop().phase = 0;
                return true;
            }
        }
    }

    QTemporaryDir m_set;
    FlowTest::ScreenpackRun run;
};

TEST_F(ArcadeRun, EachWonMatchBringsTheLaddersNextOpponentAndTheLastTheWinScreen)
{
    pickFirstCell();
    ASSERT_FALSE(HasFatalFailure());
    std::vector<int> screens;
    std::vector<int> opponents;
    std::vector<int> matchNumbers;
    int matches = 0;
    for (int f = 0; f < 30000 && loop().id != MCommonLoop::ModeSelect; ++f) {
        ASSERT_TRUE(frame()) << "the run ended after screens " << testing::PrintToString(screens) << "\n"
                             << run.errors();
        if (screens.empty() || screens.back() != loop().id) {
            screens.push_back(loop().id);
            matches += loop().id == MCommonLoop::Match;
            if (loop().id == MCommonLoop::Versus)
                matchNumbers.push_back(game().matchCounter);
        }
        // The human side wins each round as it begins.
        if (loop().id != MCommonLoop::Match || game().roundState != 2)
            continue;
        Engine::MPlayer* computer = game().playerAt(1);
        ASSERT_TRUE(computer && computer->charData) << "the computer's player has no character";
        if (int(opponents.size()) < matches)
            opponents.push_back(computer->charData->charIndex);
        computer->setLife(0);
    }
    // Select, then versus and match twice, the win screen and the title.
    EXPECT_EQ(screens, (std::vector<int>{MCommonLoop::CharSelect, MCommonLoop::Versus, MCommonLoop::Match,
                                         MCommonLoop::Versus, MCommonLoop::Match, MCommonLoop::Win,
                                         MCommonLoop::ModeSelect}));
    const Engine::MCharacters& table = *game().characters;
    EXPECT_EQ(opponents, (std::vector<int>{table.matchOrder[0], table.matchOrder[1]}));
    EXPECT_EQ(matchNumbers, (std::vector<int>{1, 2}));
}

} // namespace
