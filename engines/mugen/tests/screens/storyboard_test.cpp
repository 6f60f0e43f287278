// Storyboards: scenes read with what they inherit, typed texts, fades, placement on the
// screenpack's screen, and the real storyboards of both sets played to their end.
#include "support/fixturefiles.h"
#include "support/screencapture.h"

#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mtextfile.h"
#include "engine/screens/mstoryboard.h"
#include "engine/support/criticalerror.h"

#include "support/kvtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using Engine::g_lastError;
using Engine::MStoryboard;
using Engine::MStoryboardLayer;

// Storyboard definitions are loaded from files and then stepped by tick(), which reports the end,
// with fade() and render() called between ticks. Small scene texts check inheritance, timing,
// fades and error messages against exact values; the sets' own files and shortened copies of two
// are played through under a tick limit. A failed load gives a null story and leaves its reason in
// the global g_lastError, so that buffer is cleared before a load whose message is examined. Fades
// go into the graphics system's shared palette effect.
QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// A storyboard text beside the fight effects' sprites.
std::unique_ptr<MStoryboard> storyboardOf(const QByteArray& scenes)
{
    // One folder for the whole program run. Each call overwrites the same story.def, so a story is
    // built and examined before the next text is written.
    static QTemporaryDir dir;
    // A full path, as the text lies in the temporary folder and not beside the sprites.
    const QByteArray sprites = nativePath(KVTest::fixturePath(QStringLiteral("data/fightfx.sff")));
    QFile file(dir.filePath(QStringLiteral("story.def")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write("[SceneDef]\nspr = " + sprites + "\n" + scenes);
    // Closed before loading, so the buffered text is on disk when the storyboard opens the file by
    // name.
    file.close();
    // A message left by an earlier load must not be taken for this one's.
    g_lastError[0] = 0;
    return MStoryboard::fromFile(nativePath(file.fileName()).constData());
}

TEST(Storyboard, TypedTextShowsOneMoreCharacterPerDelay)
{
    MStoryboardLayer layer;
    layer.kind = MStoryboardLayer::Text;
    layer.startTime = 10;
    layer.endTime = 100;
    layer.textDelay = 2;
    // Elapsed ticks divided by the delay, rounded up: at 13, 3 / 2 gives 2 characters, and at 100,
    // 90 / 2 gives 45. The end time itself still shows the text; one tick later it is 0.
    const int expected[][2] = {{10, 0}, {11, 1}, {12, 1}, {13, 2}, {14, 2}, {100, 45}, {101, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(layer.visibleCharacters(e[0]), e[1]) << e[0];
    // Without a delay the answer is -1, no limit on the characters. An end time of -1 keeps the
    // layer showing, however late the tick.
    layer.textDelay = 0;
    EXPECT_EQ(layer.visibleCharacters(11), -1);
    layer.endTime = -1;
    EXPECT_EQ(layer.visibleCharacters(5000), -1);
}

TEST(Storyboard, ScenesInheritColoursAndPositionsButNotTheWindow)
{
    const auto story = storyboardOf("[Scene 1]\nend.time = 5\nclearcolor = 10,20,30\nlayerall.pos = 7,8\n"
                                    "window = 0,0,100,100\nlayer0.text = \"Hi\\n\"\nlayer0.font = 1,2,-1\n"
                                    "sound0.value = 3,4\n[Scene 2]\nend.time = 4\n");
    ASSERT_NE(story, nullptr) << g_lastError;
    // Both scenes are dereferenced below, so a wrong count has to stop the test here.
    ASSERT_EQ(story->sceneCount(), 2);
    const Engine::MStoryboardScene& first = *story->scene(0);
    EXPECT_TRUE(first.windowOn);
    EXPECT_EQ(first.layers[0].kind, MStoryboardLayer::Text);
    // The file holds a backslash and an n; reading the text turns them into one line break.
    EXPECT_EQ(first.layers[0].text, QByteArray("Hi\n"));
    EXPECT_EQ(first.layers[0].alignment, -1);
    // The layer gives no end time and takes that of its scene.
    EXPECT_EQ(first.layers[0].endTime, 5);
    ASSERT_EQ(first.soundCues.size(), 1u);
    // The cue names only its group and number, so the volume is the default.
    EXPECT_EQ(first.soundCues[0].second.volumeScale, 100.0);
    const Engine::MStoryboardScene& second = *story->scene(1);
    EXPECT_EQ(second.clearColor[2], 30);
    EXPECT_EQ(second.layerAllPos.y, 8);
    // The window's numbers are carried over but not switched on: a later scene is clipped only if
    // it has a window line of its own.
    EXPECT_EQ(second.window[2], 100);
    EXPECT_FALSE(second.windowOn);
}

TEST(Storyboard, TicksThroughItsScenesToTheEnd)
{
    const struct
    {
        const char* text;
        int ticks; // until tick() reports the end; -1 never within 1000
    } cases[] = {
        {"startscene = 0\n[Scene 1]\nend.time = 5\n[Scene 2]\nend.time = 3\n", 8},
        {"startscene = 2\n[Scene 1]\nend.time = 5\n", 0},
        {"[Scene]\nend.time = -1\n", -1},
        {"[Scene 1]\nend.time = 0\n", 0},
    };
    for (const auto& c : cases) {
        // startscene belongs to [SceneDef]: the texts put it there.
        const auto story = storyboardOf(c.text);
        ASSERT_NE(story, nullptr) << c.text << g_lastError;
        int ticks = 0;
        // The tick that reports the end is not counted: scenes of 5 and 3 give 8, and a start
        // scene past the last one gives 0. A story that does not end leaves the loop at 1001,
        // which is compared as -1.
        while (ticks <= 1000 && !story->tick())
            ++ticks;
        EXPECT_EQ(ticks > 1000 ? -1 : ticks, c.ticks) << c.text;
    }
}

TEST(Storyboard, FadesMultiplyFromBlackAndAddToWhite)
{
    const auto story = storyboardOf("[Scene 1]\nend.time = 40\nfadein.time = 20\nfadein.col = 0\n"
                                    "fadeout.time = 10\nfadeout.col = 255\n");
    ASSERT_NE(story, nullptr) << g_lastError;
    // Indexed by the tick from 1 to 40; slot 0 stays unused.
    int mul[41] = {};
    int add[41] = {};
    for (int t = 1; t <= 40; ++t) {
        // The palette effect is shared and static. Resetting it to neutral before each tick makes
        // the sample that tick's fade alone.
        Engine::MGraphicsSystem::m_palFX = Engine::MPalFXInfo();
        story->tick();
        story->fade();
        mul[t] = Engine::MGraphicsSystem::m_palFX.mulR;
        add[t] = Engine::MGraphicsSystem::m_palFX.addG;
    }
    EXPECT_EQ(mul[1], 0);
    // The fade in multiplies by 256 * (t - 1) / 20: tick 1 is black, tick 20 gives 256 * 19 / 20 =
    // 243, and from tick 21 the neutral 256 stays.
    EXPECT_EQ(mul[20], 243);
    EXPECT_EQ(mul[21], 256);
    EXPECT_EQ(add[30], 0);
    // The fade out fills the last 10 ticks and adds 256 less 256 * (40 - t) / 10: at 31 that is
    // 256 - 230 = 26, at 40 the full 256.
    EXPECT_EQ(add[31], 256 - 230);
    EXPECT_EQ(add[40], 256);
}

TEST(Storyboard, FailuresNameWhatIsMissing)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"[Scene 1]\nfadein.time = 3\n", "\nIn Scene 1: end.time not specified."},
        {"[Other]\n", "Need at least one [scene] type act"},
        {"snd = nothing.snd\n[Scene 1]\nend.time = 1\n", "Error reading sound nothing.snd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storyboardOf(c.text), nullptr);
        EXPECT_NE(std::strstr(g_lastError, c.error), nullptr) << g_lastError;
        // Whatever the cause, the message also has the general line about the file that was being
        // read.
        EXPECT_NE(std::strstr(g_lastError, "\nCutscene error reading "), nullptr) << g_lastError;
    }
}

TEST(Storyboard, PlacementFitsTheLocalCoordinatesOnTheScreen)
{
    const struct
    {
        const char* info;
        // The smaller of 320 / width and 240 / height, with the rest split evenly as the offset.
        // 400 x 240 gives 0.8 and a height of 192, leaving 48 and so an offset of 24. Sizes below
        // 1 count as 1: 0,-3 gives 240, a width of 240 and an offset of 40.
        double scale;
        int x, y;
    } cases[] = {
        {"", 1.0, 0, 0},
        {"[Info]\nlocalcoord = 640,480\n", 0.5, 0, 0},
        {"[Info]\nlocalcoord = 400,240\n", 0.8, 0, 24},
        {"[Info]\nlocalcoord = 0,-3\n", 240.0, 40, 0},
    };
    for (const auto& c : cases) {
        const std::string bytes = std::string("[SceneDef]\n") + c.info;
        Engine::MFile file;
        void* copy = std::malloc(bytes.size());
        std::memcpy(copy, bytes.data(), bytes.size());
        file.open(copy, bytes.size(), true);
        Engine::MTextFile text;
        ASSERT_TRUE(text.load(file, 0));
        Engine::MSize size;
        Engine::MPoint offset;
        // None of the expected scales is 0, so a scale that was not written is noticed.
        double scale = 0;
        MStoryboard::infoFromText(&text, size, offset, scale);
        EXPECT_DOUBLE_EQ(scale, c.scale) << c.info;
        EXPECT_EQ(offset.x, c.x) << c.info;
        EXPECT_EQ(offset.y, c.y) << c.info;
    }
}

// Every definition of both sets read as a storyboard: the storyboards with their sprites play
// to the end, drawn as they go; the others fail naming their sprites; the rest fail.
class RealStoryboards : public testing::TestWithParam<std::string>
{
};

TEST_P(RealStoryboards, PlayToTheirEndOrNameTheirSprites)
{
    const QString path = QString::fromStdString(GetParam());
    g_lastError[0] = 0;
    const auto story = MStoryboard::fromFile(nativePath(path).constData());
    // The raw text decides what to expect: section names may be in any letter case, and a
    // definition without [SceneDef] is no storyboard and must not load as one.
    if (!KVTest::readFile(path).toLower().contains("[scenedef]")) {
        EXPECT_EQ(story, nullptr);
        return;
    }
    if (!story) {
        // For a real storyboard, sprites that cannot be read are the one accepted reason to fail.
        EXPECT_NE(std::strstr(g_lastError, "Error reading sprite "), nullptr) << g_lastError;
        return;
    }
    // Drawing is recorded from here on, so the frames need no window.
    EngineTest::RecordingScope screen(Engine::MSize{320, 240});
    int ticks = 0;
    // The limit stops a story with an endless scene, which the check after the loop then reports.
    // Fading comes after the tick, as it depends on the new time, and before drawing.
    while (ticks < 100000 && !story->tick()) {
        story->fade();
        story->render();
        ++ticks;
    }
    EXPECT_LT(ticks, 100000);
    EXPECT_GT(ticks, 0);
}

// The list of files is made when the tests are registered, one test per definition, named after
// its file.
INSTANTIATE_TEST_SUITE_P(Sets, RealStoryboards, testing::ValuesIn(EngineTest::fixtureFiles({QStringLiteral("*.def")})),
                         EngineTest::fixtureTestName);

TEST(Storyboard, NamedStoryboardsPlayAndSetCWithoutSpritesFails)
{
    const struct
    {
        QString path;
        // The last two have scenes but lack their sprites, so they must fail, and for that reason.
        bool plays;
    } cases[] = {
        {KVTest::fixturePath(QStringLiteral("data/3S/intro.def")), true},
        {KVTest::fixturePath(QStringLiteral("chars/EvilKen/storyboard/evilkenintro.def")), true},
        {KVTest::corpusPath(QStringLiteral("chars/2002_rugal/RUGAL-ED.def")), true},
        {KVTest::corpusPath(QStringLiteral("chars/karnov/Intro.def")), true},
        {KVTest::corpusPath(QStringLiteral("chars/pingu11/intro.def")), false},
        {KVTest::corpusPath(QStringLiteral("chars/scrooge/end.def")), false},
    };
    for (const auto& c : cases) {
        g_lastError[0] = 0;
        const auto story = MStoryboard::fromFile(nativePath(c.path).constData());
        EXPECT_EQ(story != nullptr, c.plays) << c.path.toStdString() << g_lastError;
        if (!c.plays)
            EXPECT_NE(std::strstr(g_lastError, "Error reading sprite "), nullptr) << g_lastError;
    }
}

// Cut short anywhere, a storyboard loads or fails; it never reads past its text.
TEST(Storyboard, TruncatedCopiesDoNotCrash)
{
    QTemporaryDir dir;
    for (const QString& relative : {QStringLiteral("data/3S/intro.def"),
                                    QStringLiteral("chars/EvilKen/storyboard/evilkenintro.def")}) {
        const QString source = KVTest::fixturePath(relative);
        const QByteArray bytes = KVTest::readFile(source);
        ASSERT_FALSE(bytes.isEmpty());
        // The copy finds the storyboard's files through links beside it.
        const QDir folder = QFileInfo(source).absoluteDir();
        // link() does not replace an existing name but returns false. If both folders hold a file
        // of the same name, the first one's link stays.
        for (const QString& name : folder.entryList(QDir::Files))
            QFile::link(folder.filePath(name), dir.filePath(name));
        for (int cut = 1; cut < 16; ++cut) {
            QFile file(dir.filePath(QStringLiteral("cut.def")));
            // Removed first so that the write makes a new file. Opening a link of this name would
            // write through to the set's own file.
            QFile::remove(file.fileName());
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            // Multiplied before dividing, so the lengths run evenly from 1/16 to 15/16: of 1000
            // bytes, 62 up to 937.
            file.write(bytes.left(bytes.size() * cut / 16));
            file.close();
            const auto story = MStoryboard::fromFile(nativePath(file.fileName()).constData());
            EngineTest::RecordingScope screen(Engine::MSize{320, 240});
            // A copy that failed to load is skipped. A cut may change when a scene ends, hence the
            // limit; the outcome is not checked, only that playing it gets through.
            for (int t = 0; story && t < 2000 && !story->tick(); ++t)
                story->render();
        }
    }
}

} // namespace
