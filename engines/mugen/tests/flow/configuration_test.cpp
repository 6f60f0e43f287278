// The engine configuration as the game block reads it.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Engine::MGameSystem;

// One row of the table below. The pointer to member lets a single test body check whichever int
// field the row names.
struct IntCase
{
    const char* extra;
    int MGameSystem::*field;
    int expected;
};

class ConfigurationInts : public testing::TestWithParam<IntCase>
{
};

TEST_P(ConfigurationInts, ReadsTheValueWithinItsBounds)
{
    const IntCase& c = GetParam();
    // Locals are destroyed in reverse order, so the block goes before the folder whose path it was
    // given. Keep the folder first.
    FlowTest::GameFolder folder(FlowTest::configText(c.extra));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration()) << scope.errors();
    // Member access binds tighter than the pointer-to-member operator, so this reads the field
    // that c.field points to in the block.
    EXPECT_EQ(scope.block().*c.field, c.expected) << c.extra;
}

// Values below or above a limit are moved to it: helpermax 100 gives 56 and 0 gives 4, while
// sysexplodmax 300 passes unchanged. Rows with empty text show what the base configuration alone
// yields. Words are matched without regard to case, and an unknown explod word gives the same
// 0x1000000 as no word. Turning safemode off adds 0x10000 to that, and HelperFrameEffects gives
// the same value as the word dos.
const IntCase c_intCases[] = {
    {"[Config]\nhelpermax = 100", &MGameSystem::helperMax, 56},
    {"[Config]\nhelpermax = 0", &MGameSystem::helperMax, 4},
    {"[Config]\nexplodmax = 3", &MGameSystem::explodMax, 8},
    {"[Config]\nsysexplodmax = 300", &MGameSystem::sysExplodMax, 300},
    {"", &MGameSystem::afterImageMax, 1},
    {"[Config]\nlayeredspritemax = 4", &MGameSystem::layeredSpriteMax, 32},
    {"[Config]\nplayerprojectilemax = 2", &MGameSystem::playerProjectileMax, 5},
    {"", &MGameSystem::gameSpeed, 60},
    {"[Rules]\ngametype = mugen", &MGameSystem::gameType, 1},
    {"[Rules]\ngametype = pve-survival", &MGameSystem::gameType, 2},
    {"[Rules]\ngametype = PVE-Team", &MGameSystem::gameType, 3},
    {"", &MGameSystem::explodVersion, 0x1000000},
    {"[Behavior]\nexplod = next", &MGameSystem::explodVersion, int(0xE0000100u)},
    {"[Behavior]\nexplod = NEXT", &MGameSystem::explodVersion, int(0xE0000100u)},
    {"[Behavior]\nexplod = Player", &MGameSystem::explodVersion, 0},
    {"[Behavior]\nexplod = dos", &MGameSystem::explodVersion, 0x10},
    {"[Behavior]\nexplod = other", &MGameSystem::explodVersion, 0x1000000},
    {"[Video]\nsafemode = 0", &MGameSystem::explodVersion, 0x1010000},
    {"[Config]\nHelperFrameEffects = 1", &MGameSystem::explodVersion, 0x10},
    {"[Input]\ninputdirmode = 1", &MGameSystem::inputDirMode, 1},
    {"[Sound]\nsamplerate = 22050", &MGameSystem::sampleRate, 22050},
    {"[Sound]\nBGMResampleMethod = SDL", &MGameSystem::bgmResampleMethod, 0},
    {"", &MGameSystem::bgmResampleMethod, 1},
    {"[Sound]\nSFXResampleMethod = LibResample", &MGameSystem::sfxResampleMethod, 1},
};

// ValuesIn turns each row into a test of its own, so a failing row does not stop the ones after
// it.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigurationInts, testing::ValuesIn(c_intCases));

// Here the text is the whole configuration file, unlike the extra part in IntCase, because a row
// has to damage a section of the base text.
struct FailureCase
{
    QByteArray text;
    const char* message;
};

TEST(Configuration, EachMissingPartFailsWithItsMessage)
{
    // A bare pve is refused although longer names that begin with it are accepted. The other rows
    // rename one section header each and leave the remaining sections readable, so the failure can
    // be traced to that section.
    const FailureCase cases[] = {
        {FlowTest::configText("[Rules]\ngametype = pve"), "Invalid gametype: pve\n"},
        {FlowTest::configText().replace("[Rules]", "[Rulez]"), "Can't access [Rules]\n"},
        {FlowTest::configText().replace("[Config]", "[Conf]"), "Can't access [Config]\n"},
        {FlowTest::configText().replace("[Video]", "[Vid]"), "Can't access [Video]\n"},
        {FlowTest::configText().replace("[Sound]", "[Snd]"), "Can't access [Sound]\n"},
        {FlowTest::configText().replace("[Misc]", "[Mis]"), "Can't access [Misc]\n"},
        {FlowTest::configText().replace("[Arcade]", "[Arc]"), "Can't access [Arcade]\n"},
        {FlowTest::configText().replace("[Input]", "[Inp]"), "Can't access [Input]\n"},
    };
    for (const FailureCase& c : cases) {
        FlowTest::GameFolder folder(c.text);
        FlowTest::BlockScope scope(folder.path());
        EXPECT_FALSE(scope.block().loadConfiguration());
        // Comparing the whole error text, not searching it, also shows that a failed load reports
        // one message and adds nothing after it.
        EXPECT_EQ(scope.errors(), c.message);
    }
}

TEST(Configuration, AMissingFileNamesItsPath)
{
    FlowTest::GameFolder folder(FlowTest::configText());
    // The folder itself holds a configuration, but the added subfolder does not exist, so the load
    // finds neither a root file nor a data file there.
    FlowTest::BlockScope scope(folder.path() + QStringLiteral("nowhere/"));
    EXPECT_FALSE(scope.block().loadConfiguration());
    EXPECT_EQ(scope.errors(), "Can't open config file " + std::string(Engine::g_configFile.constData()) + ".\n");
    // The global keeps the path tried last. The root file is tried before the data file, so the
    // message names the one under data.
    EXPECT_TRUE(Engine::g_configFile.endsWith("nowhere/data/mugen.cfg"));
}

TEST(Configuration, TheRootFileComesBeforeTheDataFile)
{
    FlowTest::GameFolder folder(FlowTest::configText());
    // Both files now exist. Their contents must differ for the result to tell which was read, and
    // 20 lies within the limits of helpermax, so it arrives unchanged.
    folder.write(QStringLiteral("mugen.cfg"), FlowTest::configText("[Config]\nhelpermax = 20"));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration());
    EXPECT_EQ(scope.block().helperMax, 20);
    EXPECT_TRUE(Engine::g_configFile.endsWith("/mugen.cfg"));
    // The path under data also ends in /mugen.cfg, so the check above could not tell the two files
    // apart without this one.
    EXPECT_FALSE(Engine::g_configFile.endsWith("data/mugen.cfg"));
}

TEST(Configuration, StretchTakesTheSizeOfTheVideoSection)
{
    // Only the text 0 is expected to keep the aspect; x, which is no number, behaves like 1.
    for (const char* stretch : {"0", "1", "x"}) {
        FlowTest::GameFolder folder(FlowTest::configText(QByteArray("[Video]\nwidth = 800\nheight = 600\nstretch = ") + stretch));
        FlowTest::BlockScope scope(folder.path());
        ASSERT_TRUE(scope.block().loadConfiguration());
        const MGameSystem& s = scope.block();
        EXPECT_EQ(s.keepAspect, std::strcmp(stretch, "0") == 0) << stretch;
        EXPECT_TRUE(s.stageFit);
        EXPECT_TRUE(s.systemFit);
        EXPECT_EQ(s.gameSize[0], 800);
        // The centre is taken between the first and last row, (600 - 1) / 2 = 299.5, and keeps its
        // half.
        EXPECT_EQ(s.gameCoord.centerY, 299.5);
        EXPECT_EQ(s.motifLocalCoord.width, 800);
    }
}

TEST(Configuration, VideoWinStandsInForVideo)
{
    // Renaming the header to an unknown name makes the load fail, as the failure table shows, so
    // success here means that the second name is looked up too.
    FlowTest::GameFolder folder(FlowTest::configText().replace("[Video]", "[Video Win]"));
    FlowTest::BlockScope scope(folder.path());
    EXPECT_TRUE(scope.block().loadConfiguration()) << scope.errors();
}

TEST(Configuration, AMugenGameHasNoGameVariables)
{
    FlowTest::GameFolder folder(FlowTest::configText("[Rules]\ngametype = mugen\n[Config]\ngamevarcount = 10"));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration());
    // The count of 10 in the text is overridden by the game type. The array is then null, so code
    // that reads gameVars has to respect the count.
    EXPECT_EQ(scope.block().gameVarCount, 0);
    EXPECT_EQ(scope.block().gameVars, nullptr);
}

TEST(Configuration, GameVariablesStartAtZero)
{
    FlowTest::GameFolder folder(FlowTest::configText("[Config]\ngamevarcount = 10\ngamefvarcount = 3"));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration());
    // This one is an ASSERT because the next line reads index 9, the last of 10 values, and must
    // not run with a smaller array. Index 2 is likewise the last of the 3 floats.
    ASSERT_EQ(scope.block().gameVarCount, 10);
    EXPECT_EQ(scope.block().gameVars[9], 0);
    EXPECT_EQ(scope.block().gameFVars[2], 0.0f);
}

TEST(Configuration, RampsLanguageAndStartStage)
{
    FlowTest::GameFolder folder(FlowTest::configText(
        "[Config]\nlanguage = \"ja\"\n[Arcade]\narcade.airamp.start = 2,0\narcade.airamp.end = 4,2\n"
        "[Debug]\nstartstage = stages/kfm.def"));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration());
    const MGameSystem& s = scope.block();
    // Each ramp value is a pair of match and offset: the end "4,2" gives endOffset 2. The extra
    // text sets no team ramp, so its fields stay zero.
    EXPECT_EQ(s.arcadeAIRamp.startMatch, 2);
    EXPECT_EQ(s.arcadeAIRamp.endOffset, 2);
    EXPECT_EQ(s.teamAIRamp.endMatch, 0);
    // The quotes around the value in the file are not part of the result.
    EXPECT_STREQ(Engine::g_language, "ja");
    EXPECT_EQ(s.startStage, "stages/kfm.def");
    // The language is a global buffer that outlives the block, so it is cleared here to keep "ja"
    // from reaching the tests that follow.
    std::memset(Engine::g_language, 0, sizeof Engine::g_language);
}

TEST(Configuration, ALongContentFolderIsKeptWhole)
{
    // 300 characters exceed the classic Windows path limit of 260, so a fixed buffer of that size
    // would cut the name. The exact comparison also shows that this step adds no trailing slash.
    const QByteArray longFolder(300, 'f');
    FlowTest::GameFolder folder(FlowTest::configText("[Config]\ncontentdir = " + longFolder));
    FlowTest::BlockScope scope(folder.path());
    ASSERT_TRUE(scope.block().loadConfiguration());
    EXPECT_EQ(scope.block().gameFolder, longFolder);
}

} // namespace
