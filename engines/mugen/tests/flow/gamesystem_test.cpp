// The game block: game folder and start screen of a run, its start values, the view and the
// AI level.
#include "support/gamefolder.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "plugin/mengine.h"

#include "kv/code/codedocument.h"
#include "kv/code/textcodecs.h"
#include "kv/project/project.h"
#include "support/askinginterface.h"
#include "support/kvtest.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Engine::MCommonLoop;
using Engine::MGameSystem;

// Points the resource path at the source tree, so the tests read the resources from there.
class ResourceInterface : public KVTest::AskingInterface
{
public:
    QString resourcePath() const override { return KVTest::sourcePath(); }
};

// A project is given up through its release method, not with delete, so the unique_ptr needs this
// deleter.
struct ProjectDeleter
{
    void operator()(KV::Project* project) const { project->release(); }
};
using Project = std::unique_ptr<KV::Project, ProjectDeleter>;

// A new project of the type whose definition is named `path`.
Project projectAt(int type, const QString& path)
{
    // Static, so it is built on the first call and lasts until the program ends, beyond the return
    // of this helper.
    static ResourceInterface published;
    KV::TextCodecs::initialize();
    Project project(MEngine::instance(QStringLiteral("mugen"))->createProject(nullptr, type, 0x6));
    // The name is set without creating a file, so paths that do not exist can be used. If the main
    // file is not a code document, the project is returned without the name.
    if (auto* document = dynamic_cast<KV::CodeDocument*>(project->mainFile()))
        document->setFileName(path);
    return project;
}

TEST(GameSystem, TheRunOfEachProjectTypeStartsItsScreen)
{
    // For type 3 the run number selects the screen, from 0 for the mode selection to 6 for a
    // match; the other types are tried with run 0.
    const struct
    {
        int type;
        int run;
        unsigned flags;
        MCommonLoop::ID screen;
    } cases[] = {
        {0, 0, 0xF, MCommonLoop::Match},       {1, 0, 0xF, MCommonLoop::Match},
        {6, 0, 0xF, MCommonLoop::Match},       {5, 0, 0x7, MCommonLoop::CharSelect},
        {2, 0, 0x2, MCommonLoop::Storyboard},  {3, 0, 0x7, MCommonLoop::ModeSelect},
        {3, 1, 0x7, MCommonLoop::Versus},      {3, 2, 0xF, MCommonLoop::Continue},
        {3, 3, 0xF, MCommonLoop::Victory},     {3, 4, 0xF, MCommonLoop::Win},
        {3, 5, 0xF, MCommonLoop::Result},      {3, 6, 0x7, MCommonLoop::Match},
        {4, 0, 0x1234, MCommonLoop::None},
    };
    for (const auto& c : cases) {
        Project project = projectAt(c.type, QStringLiteral("/nowhere/chars/kfm/kfm.def"));
        // The outputs start with values that reveal what is written. The folder must be emptied
        // because the path lies in no game. Type 4 leaves the flags at 0x1234 but changes the
        // screen from Match to None.
        QString folder = QStringLiteral("set");
        unsigned flags = 0x1234;
        MCommonLoop::ID screen = MCommonLoop::Match;
        MGameSystem::fromProject(project.get(), c.run, folder, flags, screen);
        EXPECT_EQ(flags, c.flags) << c.type << " " << c.run;
        EXPECT_EQ(screen, c.screen) << c.type << " " << c.run;
        EXPECT_TRUE(folder.isEmpty());
    }
}

TEST(GameSystem, TheGameFolderIsTheFirstFolderAboveTheProjectThatHoldsAGame)
{
    FlowTest::GameFolder game(FlowTest::configText());
    const QString root = game.path();
    // This nested data folder lies closer to the project than the game's own folders, and the
    // search must not take chars/Kfm for a game because of it.
    game.write(QStringLiteral("chars/Kfm/data/kfm.def"), QByteArray());
    // The folder names are compared without regard to case, so CHARS still leads to the root. A
    // project under an unrelated folder name, or one with a relative path, gives an empty result.
    const struct
    {
        QString path;
        QString folder;
    } cases[] = {
        {root + QStringLiteral("chars/Kfm/data/kfm.def"), root},
        {root + QStringLiteral("CHARS/Kfm/kfm.def"), root},
        {root + QStringLiteral("stages/kfm.def"), root},
        {root + QStringLiteral("other/kfm.def"), QString()},
        {QStringLiteral("chars/kfm.def"), QString()},
    };
    for (const auto& c : cases) {
        Project project = projectAt(0, c.path);
        QString folder;
        unsigned flags = 0;
        MCommonLoop::ID screen = MCommonLoop::None;
        MGameSystem::fromProject(project.get(), 0, folder, flags, screen);
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
    }
}

TEST(GameSystem, AGameNeedsItsProgramAndOneOfItsFolders)
{
    FlowTest::GameFolder game(FlowTest::configText());
    EXPECT_TRUE(MGameSystem::isGameFolder(game.path()));
    QFile::remove(game.path() + QStringLiteral("mugen.exe"));
    EXPECT_FALSE(MGameSystem::isGameFolder(game.path()));
    // The program need not be called mugen.exe: a script whose name contains the word in another
    // case also counts.
    game.write(QStringLiteral("MyMugen.sh"), QByteArray());
    EXPECT_TRUE(MGameSystem::isGameFolder(game.path()));
    // QDir::rmdir removes empty directories only, which works for chars because nothing was
    // written there. The data folder holds the configuration, so it is renamed instead.
    QDir(game.path()).rmdir(QStringLiteral("chars"));
    QDir(game.path()).rename(QStringLiteral("data"), QStringLiteral("other"));
    EXPECT_FALSE(MGameSystem::isGameFolder(game.path()));
}

TEST(GameRandom, SeedsThatWouldStallGiveOne)
{
    // The generator multiplies by 16807 modulo 2147483647. A seed of 0 or of the modulus itself
    // would give 0 for ever, so both become 1.
    EXPECT_EQ(Engine::MGameRandom::seedFor(0), 1u);
    EXPECT_EQ(Engine::MGameRandom::seedFor(2147483647), 1u);
    EXPECT_EQ(Engine::MGameRandom::seedFor(1700000000), 1700000000u);
    Engine::MGameRandom rng{};
    rng.seed(1);
    EXPECT_EQ(rng.next(), 16807);
    // The second number is 16807 * 16807 = 282475249, still below the modulus.
    EXPECT_EQ(rng.next(), 282475249);
    std::int32_t index = -5;
    // An empty range fails, leaves the index as it was and draws no number. The next call
    // therefore gets the third number of the sequence, 1622650073, and its remainder by 7 is 2.
    EXPECT_FALSE(rng.drawIndex(0, index));
    EXPECT_EQ(index, -5);
    EXPECT_TRUE(rng.drawIndex(7, index));
    EXPECT_EQ(index, 1622650073 % 7);
}

TEST(GameSystem, TheResolutionFollowsTheRatioUpToAHeightOf4096)
{
    FlowTest::BlockScope scope{QString()};
    MGameSystem& s = scope.block();
    s.gameSize[0] = 640;
    s.gameSize[1] = 480;
    // With fit, the width stays 640 and the height follows the ratio: 1280 x 720 gives 640 * 720 /
    // 1280 = 360. For 10 x 100 the height would be 6400, so it is capped at 4096 and the width
    // becomes 409.6, rounded to 410. A zero size, or no fit, yields the game size.
    const struct
    {
        unsigned width;
        unsigned height;
        bool fit;
        double w;
        double h;
    } cases[] = {
        {320, 240, true, 640, 480}, {1280, 720, true, 640, 360}, {0, 0, true, 640, 480},
        {320, 240, false, 640, 480}, {10, 100, true, 410, 4096},
    };
    for (const auto& c : cases) {
        s.changeResolution(c.width, c.height, c.fit);
        EXPECT_EQ(s.gameCoord.width, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(s.gameCoord.height, c.h) << c.width << "x" << c.height;
    }
    s.changeResolution(640, 480, true);
    // The horizontal centre is the whole number 640 / 2 - 1, not 319.5.
    EXPECT_EQ(s.gameCoord.centerX, 319);
}

TEST(GameSystem, TheViewKeepsTheAspect)
{
    FlowTest::BlockScope scope{QString()};
    MGameSystem& s = scope.block();
    s.gameSize[0] = 640;
    s.gameSize[1] = 480;
    s.keepAspect = true;
    // The screen size is static and shared with the other tests, so it is saved here and put back
    // at the end. The checks between are EXPECTs, which do not return early and so cannot skip
    // that.
    const Engine::MSize saved = Engine::MGraphicsSystem::m_screenSize;
    Engine::MGraphicsSystem::m_screenSize = Engine::MSize{800, 400};
    s.changeResolution(0, 0, false);
    // At a height of 400 a 4:3 picture is 400 * 640 / 480 = 533 whole pixels wide, out of 800. The
    // clip rectangle still spans the full width, up to the inclusive edge 799.
    EXPECT_FLOAT_EQ(Engine::MGraphicsSystem::m_viewScale.x, 533.0f / 800.0f);
    EXPECT_EQ(Engine::MGraphicsSystem::m_baseClipRect.x2, 799);
    Engine::MGraphicsSystem::m_screenSize = saved;
}

// The picture fills the page it is shown in, in proportion: a 640 x 480 game in a view
// of 1000 x 600 is drawn at 1.25, as high as the view.
TEST(GameSystem, ThePictureFillsItsViewKeepingTheAspect)
{
    FlowTest::BlockScope scope{QString()};
    MGameSystem& s = scope.block();
    s.gameSize[0] = 640;
    s.gameSize[1] = 480;
    s.keepAspect = true;
    using Engine::MGraphicsSystem;
    const Engine::MSize savedScreen = MGraphicsSystem::m_screenSize;
    const Engine::MSize savedView = MGraphicsSystem::m_size;
    const float savedZoom = MGraphicsSystem::m_zoomLvl;
    // The screen gets the size of the game, so the expected zoom depends on the view alone.
    MGraphicsSystem::m_screenSize = Engine::MSize{640, 480};
    MGraphicsSystem::m_size = Engine::MSize{1000, 600};
    s.changeResolution(0, 0, false);
    EXPECT_FLOAT_EQ(MGraphicsSystem::m_zoomLvl, 1.25f);
    // The smaller ratio wins: 320 / 640 = 0.5 against 600 / 480 = 1.25. The zoom is worked out
    // inside changeResolution, so that has to be called again after the view changes.
    MGraphicsSystem::m_size = Engine::MSize{320, 600};
    s.changeResolution(0, 0, false);
    EXPECT_FLOAT_EQ(MGraphicsSystem::m_zoomLvl, 0.5f);
    MGraphicsSystem::m_screenSize = savedScreen;
    MGraphicsSystem::m_size = savedView;
    MGraphicsSystem::m_zoomLvl = savedZoom;
}

TEST(GameSystem, DifficultyFollowsTheRampOfTheMatch)
{
    FlowTest::BlockScope scope{QString()};
    MGameSystem& s = scope.block();
    s.options.difficulty = 12;
    // With no human side and no survival side set, the option is returned as it is, even above the
    // limit of 8 that the ramps keep to.
    EXPECT_EQ(s.difficulty(), 12);
    s.humanSide = 1;
    // The values are start match, start offset, end match and end offset. The offset rises evenly
    // between the two matches and is held outside them: match 4 lies halfway from 2 to 6, so 4 + 2
    // = 6. The sum is kept within 1 to 8, so 6 + 4 gives 8 and -3 gives 1.
    s.arcadeAIRamp = Engine::MAIRamp{2, 0, 6, 4};
    const struct
    {
        int match;
        int base;
        int expected;
    } cases[] = {{1, 4, 4}, {4, 4, 6}, {6, 4, 8}, {9, 6, 8}, {1, -3, 1}, {5, 4, 7}};
    for (const auto& c : cases) {
        s.matchCounter = c.match;
        s.options.difficulty = c.base;
        EXPECT_EQ(s.difficulty(), c.expected) << c.match << " " << c.base;
    }
    // Start and end fall on the same match, which leaves no distance to divide by. The start
    // offset is used: 4 + 1 = 5.
    s.arcadeAIRamp = Engine::MAIRamp{3, 1, 3, 5};
    s.matchCounter = 3;
    EXPECT_EQ(s.difficulty(), 5);
    // The survival ramp now takes precedence over the arcade ramp, which would still give 5. Round
    // 8 is halfway from 0 to 16, so the offset is -3 + 7 / 2 = 0.5, and the fraction is dropped
    // from the result.
    s.survivalSide = 1;
    s.survivalAIRamp = Engine::MAIRamp{0, -3, 16, 4};
    s.roundNumber = 8;
    EXPECT_EQ(s.difficulty(), 4);
}

TEST(GameSystem, ErrorsGoToTheRingWithTheirArguments)
{
    FlowTest::BlockScope scope{QString()};
    // Conversion marks inside an argument must come out as plain text. If the finished message
    // were used as a format again, %s and %n would read arguments that do not exist.
    MGameSystem::error("Can't find file %s", "%s%n");
    EXPECT_EQ(scope.errors(), "Can't find file %s%n");
}

TEST(GameSystem, FileNamesSplitAtTheLastSeparator)
{
    // Both kinds of slash separate, and the last of either decides. The folder keeps its
    // separator, so joining the two parts gives the path back; either part may be empty.
    const struct
    {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {{"data\\3S/system.def", "data\\3S/", "system.def"}, {"system.def", "", "system.def"},
                 {"data/", "data/", ""}};
    for (const auto& c : cases) {
        QByteArray folder;
        QByteArray name;
        MGameSystem::splitFileName(c.path, &folder, &name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
    }
}

} // namespace

namespace {

TEST(GameSystem, NamesResolveInTheBaseTheScreenpackTheGameAndItsDataFolder)
{
    FlowTest::GameFolder game(FlowTest::configText());
    game.write(QStringLiteral("chars/kfm/base.def"), "x");
    game.write(QStringLiteral("chars/kfm/sub/deep.def"), "x");
    game.write(QStringLiteral("data/3S/pack.def"), "x");
    // This name exists both here and in the game folder, which lets the table show which place is
    // searched first.
    game.write(QStringLiteral("data/3S/fight.def"), "x");
    game.write(QStringLiteral("fight.def"), "x");
    game.write(QStringLiteral("root.def"), "x");
    game.write(QStringLiteral("data/only.def"), "x");
    FlowTest::BlockScope scope(game.path());
    MGameSystem& s = scope.block();
    // Set without a trailing slash, so the lookup has to supply the separator itself when it joins
    // the names.
    s.motifFolder = "data/3S";
    const QByteArray root = game.path().toLocal8Bit();
    const QByteArray absolute = root + "chars/kfm/base.def";
    const struct
    {
        const char* name;
        const char* base;
        QByteArray expected;
    } cases[] = {
        {"base.def", "chars/kfm/", root + "chars/kfm/base.def"},
        {"pack.def", "chars/kfm/", root + "data/3S/pack.def"},
        {"pack.def", nullptr, root + "data/3S/pack.def"},
        // The screenpack's folder comes before the game's; without a base the name is
        // tried as it is, in the game folder, first.
        {"fight.def", "chars/kfm/", root + "data/3S/fight.def"},
        {"fight.def", nullptr, root + "fight.def"},
        {"root.def", "chars/kfm/", root + "root.def"},
        {"only.def", "chars/kfm/", root + "data/only.def"},
        {absolute.constData(), "chars/kfm/", absolute},
        {"chars\\kfm\\base.def", nullptr, root + "chars/kfm/base.def"},
        {"sub\\deep.def", "chars\\kfm\\", root + "chars/kfm/sub/deep.def"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        QByteArray folder;
        EXPECT_TRUE(s.absoluteFileName(out, c.name, &folder, c.base)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
        // The folder output is the resolved path up to and including its last slash, not the base
        // that was passed in.
        EXPECT_EQ(folder, c.expected.left(c.expected.lastIndexOf('/') + 1)) << c.name;
    }
    // Places that were tried without success before a match leave no message; an error is reported
    // when the whole search has failed.
    EXPECT_EQ(scope.errors(), "");
    QByteArray out;
    EXPECT_FALSE(s.absoluteFileName(out, "missing.def", nullptr, "chars/kfm/"));
    // An absolute name is not searched for in the other folders: base.def exists in the given
    // base, yet this lookup fails.
    EXPECT_FALSE(s.absoluteFileName(out, "/nowhere/base.def", nullptr, "chars/kfm/"));
    EXPECT_EQ(scope.errors(), "Can't find file missing.def\nCan't find file /nowhere/base.def\n");
}

} // namespace
