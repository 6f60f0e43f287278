// The fight screen definition's required files and sections.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/screens/mfightscreen.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(FightScreen, EachMissingPartEndsTheReadingWithItsMessage)
{
    const struct
    {
        const char* text;
        std::string message;
    } cases[] = {
        {"[Lifebar]\n", "Missing files info\n"},
        {"[Files]\nsnd = x.snd\n", "Can't read Files|sff\n"},
        {"[Files]\nsff = none.sff\n", "Can't find file none.sff"},
    };
    for (const auto& c : cases) {
        FlowTest::GameFolder game(FlowTest::configText());
        game.write(QStringLiteral("data/fight.def"), c.text);
        FlowTest::BlockScope scope(game.path());
        auto fight = std::make_unique<Engine::MFightScreen>();
        const QByteArray path = game.path().toLocal8Bit() + "data/fight.def";
        EXPECT_FALSE(fight->fromFile(path.constData(), false)) << c.text;
        EXPECT_EQ(scope.errors(), c.message) << c.text;
        fight->destroy();
    }
}

TEST(FightScreen, AMissingFileNamesItsPath)
{
    FlowTest::GameFolder game(FlowTest::configText());
    FlowTest::BlockScope scope(game.path());
    auto fight = std::make_unique<Engine::MFightScreen>();
    EXPECT_FALSE(fight->fromFile("/nowhere/fight.def", false));
    EXPECT_EQ(scope.errors(), "Can't open /nowhere/fight.def\n");
}

} // namespace
