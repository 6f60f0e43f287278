// The HTML export's recordings in the built-in emulator, on the fixture content in a game
// folder of its own.
#include "export/htmlrecorder.h"

#include "debugdata/mdebugdata.h"
#include "debugdata/mdebugdatavalue.h"
#include "debugger/memulator.h"
#include "engine/flow/mcommonloop.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "project/mproject.h"
#include "support/gamefolder.h"
#include "support/ringtext.h"
#include "engine/support/mlogger.h"
#include "support/projectfixture.h"
#include "support/screencapture.h"

#include "kv/core/jobstats.h"
#include "kv/image/gifimage.h"
#include "support/glsupport.h"
#include "support/kvtest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <cstdlib>
#include <numeric>

namespace {

using Project = std::unique_ptr<MProject, ProjectTest::ProjectDeleter>;

class Recording : public testing::Test
{
protected:
    // A character's match needs a stage: without a screenpack the configuration names it.
    Recording() : folder(FlowTest::configText("[Debug]\nStartStage = stages/pacman.def\n"))
    {
        ProjectTest::ui();
        for (const char* path : {"stages", "chars/raptor", "chars/EvilKen", "font", "data/common1.cns", "data/fightfx.sff",
                                 "data/fightfx.air", "data/common.snd", "data/3S"})
            folder.link(QLatin1String(path), KVTest::fixturePath(QLatin1String(path)));
        QObject::connect(MEmulator::instance(), &KV::BasicDebugger::exception,
                         [this](const QString& text) { errors << text; });
        // The game reads its files from its own folder.
        QDir::setCurrent(folder.path());
    }
    ~Recording() override
    {
        QDir::setCurrent(previousFolder);
        QObject::disconnect(MEmulator::instance(), &KV::BasicDebugger::exception, nullptr, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The project, drawn with the painter unless asked otherwise (the tests below that draw
    // with OpenGL switch texture uploads on themselves).
    MProject* open(const char* definition, bool painter = true) const
    {
        MProject* project = ProjectTest::open(folder.path() + QLatin1String(definition));
        if (project)
            project->setOption(QStringLiteral("native_painting"), painter, false);
        return project;
    }

    MProject::HTMLInfo info(const char* kind, int frameRate) const
    {
        MProject::HTMLInfo info;
        info.layout = KVTest::sourcePath(QStringLiteral("engines/mugen/layouts/%1/Classic/layout.html").arg(QLatin1String(kind)));
        info.useEmulator = true;
        info.sharedPalette = true;
        info.duration = 300;
        info.frameRate = frameRate;
        info.background = Qt::black;
        info.staticSize = QSize(320, 240);
        info.gifSize = QSize(320, 240);
        return info;
    }

    // Why the emulator did not run: its exceptions and the last lines of its log.
    std::string emulatorErrors() const
    {
        return errors.join(QLatin1Char(' ')).toStdString() + EngineTest::ringText(Engine::MLogger::clipboard());
    }

    static void expectEmulatorReleased()
    {
        const MEmulator& emulator = *MEmulator::instance();
        EXPECT_FALSE(emulator.m_running);
        EXPECT_FALSE(emulator.m_exporting);
        EXPECT_FALSE(emulator.m_exportBackground.isValid());
        EXPECT_FALSE(Engine::g_system);
    }

    FlowTest::GameFolder folder;
    const QString previousFolder = QDir::currentPath();
    QTemporaryDir out;
    QStringList errors;
};

int delaySum(const QString& path, int* frames = nullptr, QImage* first = nullptr)
{
    QFile file(path);
    KV::GIFImage gif;
    if (!file.open(QIODevice::ReadOnly) || !gif.load(&file))
        return -1;
    if (frames)
        *frames = gif.frames.size();
    if (first && !gif.frames.isEmpty())
        *first = gif.frames.first().image;
    return std::accumulate(gif.frames.begin(), gif.frames.end(), 0,
                           [](int sum, const KV::GIFImage::SubImage& sub) { return sum + int(sub.delay); });
}

// Ends the run a number of ticks after the export has made a number of progress steps.
struct EndingProgress : KV::JobStats
{
    EndingProgress(unsigned steps, int ticks) : endAt(steps), ticks(ticks) {}
    void error(const QString&) override {}
    void setMaximum(unsigned) override {}
    void setValue(unsigned) override {}
    void incrementValue() override
    {
        if (++steps == endAt && Engine::g_system) {
            Engine::g_system->loop.ended = true;
            Engine::g_system->loop.endCountdown = ticks;
        }
    }
    bool wasCancelled() const override { return false; }
    unsigned steps = 0;
    const unsigned endAt;
    const int ticks;
};

// A GIF frame read back is indexed without its colour table: compare its indices.
bool uniform(const QImage& image)
{
    const auto at = [&image](int x, int y) { return image.depth() <= 8 ? QRgb(image.pixelIndex(x, y)) : image.pixel(x, y); };
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (at(x, y) != at(0, 0))
                return false;
    return true;
}

QString readPage(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

struct RecorderCase
{
    int frameRate;
    bool stepFirst;  // a character's recording; a stage's captures first
    int endAfter;    // ticks after which the run ends, 0 for none
    int captures;
    int hundredths;  // the GIF's delays together
};

void PrintTo(const RecorderCase& c, std::ostream* out)
{
    *out << c.frameRate << " fps" << (c.stepFirst ? ", stepping first" : "") << ", ending after " << c.endAfter;
}

class RecorderRun : public Recording, public testing::WithParamInterface<RecorderCase>
{
};

INSTANTIATE_TEST_SUITE_P(Rates, RecorderRun,
                         testing::Values(RecorderCase{15, true, 0, 75, 500}, RecorderCase{30, true, 0, 150, 500},
                                         RecorderCase{20, false, 0, 100, 500}, RecorderCase{60, true, 0, 300, 500},
                                         RecorderCase{15, true, 101, 26, 173}));

// Five seconds of the running game: a capture every 60 / rate ticks, the delays adding up to
// the time recorded; a run that ends keeps what it captured.
TEST_P(RecorderRun, CapturesEveryNthTick)
{
    const RecorderCase& c = GetParam();
    Project project(open("stages/pacman.def"));
    ASSERT_TRUE(project);
    MProject::HTMLInfo settings = info("stage", c.frameRate);
    MEmulator& emulator = *MEmulator::instance();
    {
        HTMLRecorder recorder(*project, settings);
        // The screen that needs no screenpack stands in for the project's own.
        emulator.m_gameDir = folder.path();
        emulator.m_initFlags = Engine::StartOptions | Engine::StartSoundOff;
        emulator.m_startId = Engine::MCommonLoop::Options;
        emulator.m_exporting = true;
        ASSERT_TRUE(emulator.start(nullptr)) << errors.join(QLatin1Char('\n')).toStdString();
        if (c.endAfter > 0) {
            // The screen counts down to its end and leaves the game then.
            Engine::g_system->loop.ended = true;
            Engine::g_system->loop.endCountdown = c.endAfter;
            Engine::g_system->menuChoice = 10;
        }
        QVector<GIFFrame> frames;
        const bool complete = recorder.record(frames, c.stepFirst, nullptr);
        EXPECT_EQ(complete, c.endAfter == 0);
        const int captured = std::accumulate(frames.begin(), frames.end(), 0,
                                             [](int sum, const GIFFrame& frame) { return sum + frame.count; });
        EXPECT_EQ(captured, c.captures);
        const QString gif = out.filePath(QStringLiteral("run.gif"));
        ASSERT_TRUE(generateGif(gif, frames, 100.0f / float(c.frameRate), true, false));
        EXPECT_EQ(delaySum(gif), c.hundredths);
    }
    expectEmulatorReleased();
}

// The OpenGL render mode records where textures can be made, and takes the painter where
// they cannot, instead of failing to load the stage's sprites; either way the still shows
// what the painter's shows.
TEST_F(Recording, OpenGLRecordsWhereTexturesCanBeMade)
{
    KV_REQUIRE_OPENGL();
    struct Case
    {
        bool painter;
        bool textures;
        const char* name;
    };
    const Case cases[] = {{true, false, "painter"}, {false, true, "opengl"}, {false, false, "opengl-without-textures"}};
    QImage painted;
    for (const Case& c : cases) {
        std::unique_ptr<KVTest::TexturesOn> textures(c.textures ? new KVTest::TexturesOn : nullptr);
        Project stage(open("stages/pacman.def", c.painter));
        ASSERT_TRUE(stage);
        MProject::HTMLReport report;
        const QString page = out.filePath(QStringLiteral("%1.html").arg(QLatin1String(c.name)));
        ASSERT_TRUE(stage->exportToHTML(page, info("stage", 15), {}, nullptr, &report));
        expectEmulatorReleased();
        EXPECT_EQ(report.failures, 0u) << c.name << report.messages.join(QLatin1Char('\n')).toStdString()
                                       << EngineTest::ringText(Engine::MLogger::clipboard());
        EXPECT_EQ(delaySum(out.filePath(QStringLiteral("images/%1.gif").arg(QLatin1String(c.name)))), 500) << c.name;
        const QImage still(out.filePath(QStringLiteral("images/%1.png").arg(QLatin1String(c.name))));
        ASSERT_FALSE(still.isNull()) << c.name;
        still.save(KVTest::outputPath(QStringLiteral("export_still_%1.png").arg(QLatin1String(c.name))));
        if (painted.isNull())
            painted = still.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(still.size(), painted.size()) << c.name;
        EXPECT_LT(EngineTest::differingPixels(still.convertToFormat(QImage::Format_RGB32), painted, 8), still.width() * still.height() / 100)
            << c.name;
    }
    EXPECT_FALSE(uniform(painted));
}

// A project the emulator cannot start gets its page all the same, without the pictures, and
// the failure is said.
TEST_F(Recording, AFailedStartBlanksThePicturesAndSaysSo)
{
    const struct
    {
        const char* definition;
        const char* kind;
        const char* picture;
    } cases[] = {{"stages/pacman.def", "stage", "images/page.png"},
                 {"chars/raptor/raptor.def", "char", "images/page_anim_1.gif"}};
    // A game folder without its configuration: the game cannot start.
    QTemporaryDir bare;
    QDir(bare.path()).mkpath(QStringLiteral("stages"));
    QDir(bare.path()).mkpath(QStringLiteral("chars"));
    QFile program(bare.filePath(QStringLiteral("mugen.exe")));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    for (const char* path : {"stages/pacman.def", "stages/pacman.sff", "chars/raptor"})
        ASSERT_TRUE(QFile::link(KVTest::fixturePath(QLatin1String(path)), bare.filePath(QLatin1String(path))));
    QDir::setCurrent(bare.path());
    for (const auto& c : cases) {
        Project project(ProjectTest::open(bare.filePath(QLatin1String(c.definition))));
        ASSERT_TRUE(project);
        MProject::HTMLReport report;
        const QString page = out.filePath(QStringLiteral("page.html"));
        ASSERT_TRUE(project->exportToHTML(page, info(c.kind, 30), project->exportCommands(), nullptr, &report));
        EXPECT_EQ(report.failures, unsigned(MProject::HTMLReport::EmulatorFailed)) << c.definition;
        ASSERT_EQ(report.messages.size(), 1);
        EXPECT_TRUE(report.messages.first().contains(QLatin1String("emulator did not start")));
        EXPECT_FALSE(QFile::exists(out.filePath(QLatin1String(c.picture))));
        const QString html = readPage(page);
        EXPECT_FALSE(html.contains(QLatin1String("!kv")));
        EXPECT_FALSE(html.contains(QLatin1String(".gif")));
        expectEmulatorReleased();
    }
}

// The emulator runs the stage's own screen: a still that shows it and five seconds recorded.
TEST_F(Recording, AStageGivesAPictureAndARecording)
{
    for (const char* definition : {"stages/mrhodesert.def", "stages/pacman.def"}) {
        Project stage(open(definition));
        ASSERT_TRUE(stage);
        MProject::HTMLReport report;
        const QString page = out.filePath(QStringLiteral("my.stage.html"));
        ASSERT_TRUE(stage->exportToHTML(page, info("stage", 15), {}, nullptr, &report));
        expectEmulatorReleased();
        ASSERT_EQ(report.failures & MProject::HTMLReport::EmulatorFailed, 0u)
            << definition << ": the emulator cannot run the stage: " << emulatorErrors();
        EXPECT_EQ(report.failures, 0u) << report.messages.join(QLatin1Char('\n')).toStdString();
        QImage still(out.filePath(QStringLiteral("images/my.png")));
        EXPECT_FALSE(still.isNull());
        EXPECT_LE(still.width(), 320);
        EXPECT_EQ(delaySum(out.filePath(QStringLiteral("images/my.gif"))), 500);
        EXPECT_TRUE(readPage(page).contains(QLatin1String("<img src=\"images/my.gif\">")));
        EXPECT_FALSE(uniform(still)) << definition << ": the emulator draws no frame";
    }
}

TEST_F(Recording, ACharacterGetsOneRecordingPerPalette)
{
    Project raptor(open("chars/raptor/raptor.def"));
    ASSERT_TRUE(raptor);
    for (const int rate : {15, 60}) {
        MProject::HTMLReport report;
        const QString page = out.filePath(QStringLiteral("raptor%1.html").arg(rate));
        ASSERT_TRUE(raptor->exportToHTML(page, info("char", rate), raptor->exportCommands(), nullptr, &report));
        expectEmulatorReleased();
        ASSERT_EQ(report.failures & MProject::HTMLReport::EmulatorFailed, 0u)
            << "the emulator cannot run a match: " << emulatorErrors();
        // Blank recordings fail the pictures, and the messages say so.
        EXPECT_EQ(report.failures, 0u) << report.messages.join(QLatin1Char('\n')).toStdString();
        for (int p = 1; p <= 12; ++p) {
            int frames = 0;
            const QString gif = out.filePath(QStringLiteral("images/raptor%1_anim_%2.gif").arg(rate).arg(p));
            EXPECT_EQ(delaySum(gif, &frames), 500) << rate << " fps, palette " << p;
            EXPECT_LE(frames, rate * 5);
        }
        EXPECT_FALSE(readPage(page).contains(QLatin1String("!kv")));
    }
}

// The run ends while palette 3 is recorded (two portraits and two palettes are four steps):
// what it recorded is written, and palettes 3 to 12 are left unfilled.
TEST_F(Recording, ARunEndingDuringARecordingKeepsItsGifAndFillsNoLaterPalette)
{
    Project raptor(open("chars/raptor/raptor.def"));
    ASSERT_TRUE(raptor);
    MProject::HTMLReport report;
    EndingProgress progress(4, 120);
    const QString page = out.filePath(QStringLiteral("raptor.html"));
    ASSERT_TRUE(raptor->exportToHTML(page, info("char", 15), raptor->exportCommands(), &progress, &report));
    expectEmulatorReleased();
    ASSERT_EQ(report.messages.size(), 1) << emulatorErrors();
    EXPECT_TRUE(report.messages.first().contains(QLatin1String("while palette 3 was recorded")))
        << report.messages.first().toStdString();
    const QString html = readPage(page);
    for (int p = 1; p <= 12; ++p) {
        const QString gif = QStringLiteral("images/raptor_anim_%1.gif").arg(p);
        EXPECT_EQ(html.contains(gif), p < 3) << p;
        EXPECT_EQ(QFile::exists(out.filePath(gif)), p <= 3) << p;
    }
    const int recorded = delaySum(out.filePath(QStringLiteral("images/raptor_anim_3.gif")));
    EXPECT_GT(recorded, 0);
    EXPECT_LT(recorded, 500);
    EXPECT_FALSE(html.contains(QLatin1String("!kv")));
}

// Entering a palette's fight writes the round and palette numbers as watched values, so the
// debugger's entries on them see the writes.
TEST_F(Recording, EnteringAPaletteWritesWatchedValues)
{
    Project raptor(open("chars/raptor/raptor.def"));
    ASSERT_TRUE(raptor);
    const MProject::HTMLInfo settings = info("char", 15);
    HTMLRecorder recorder(*raptor, settings);
    ASSERT_TRUE(recorder.start()) << emulatorErrors();
    ASSERT_TRUE(recorder.enterFight(1)) << emulatorErrors();
    const MDebugData::Item int32 = MDebugData::makeItem(MDebugData::Int32Type, 0, 0, 0, 0, 0, 0);
    MDebugData round(int32);
    MDebugData palette(int32);
    Engine::g_system->roundInfo->roundNo = 1;
    ASSERT_TRUE(Engine::g_system->roundInfo->roundNo.head().changeDebugData(&round));
    ASSERT_TRUE(Engine::g_system->playerAt(0)->palNo.head().changeDebugData(&palette));
    recorder.resetRound();
    ASSERT_TRUE(recorder.enterFight(3)) << emulatorErrors();
    EXPECT_EQ(round.m_value.int32, 2);
    EXPECT_TRUE(round.m_item & MDebugData::ChangedBit);
    EXPECT_EQ(palette.m_value.int32, 2);
    EXPECT_TRUE(palette.m_item & MDebugData::ChangedBit);
}

// The first scene of the intro fades in from black over 60 ticks: at its first tick the fade
// multiplies by 0, so a still taken there is black; later in the fade it shows the scene.
struct SceneCase
{
    int frameStart;
    bool stillShows;
};

TEST_F(Recording, AStoryboardGivesAPictureAndARecording)
{
    for (const SceneCase c : {SceneCase{0, false}, SceneCase{30, true}}) {
        Project scene(open("chars/EvilKen/storyboard/evilkenintro.def"));
        ASSERT_TRUE(scene);
        ASSERT_EQ(scene->type(), MProject::Storyboard);
        MProject::HTMLReport report;
        const QString page = out.filePath(QStringLiteral("intro.html"));
        MProject::HTMLInfo options = info("scene", 15);
        options.frameStart = c.frameStart;
        ASSERT_TRUE(scene->exportToHTML(page, options, {}, nullptr, &report));
        expectEmulatorReleased();
        ASSERT_EQ(report.failures & MProject::HTMLReport::EmulatorFailed, 0u)
            << "the emulator cannot run a storyboard: " << emulatorErrors();
        EXPECT_EQ(report.failures, 0u) << report.messages.join(QLatin1Char('\n')).toStdString()
                                       << errors.join(QLatin1Char('\n')).toStdString();
        const QImage still(out.filePath(QStringLiteral("images/intro.png")));
        ASSERT_FALSE(still.isNull()) << c.frameStart;
        EXPECT_EQ(uniform(still), !c.stillShows) << c.frameStart;
        int frames = 0;
        QImage first;
        EXPECT_EQ(delaySum(out.filePath(QStringLiteral("images/intro.gif")), &frames, &first), 500) << c.frameStart;
        // The recording starts where the still was taken and plays the rest of the fade.
        EXPECT_EQ(uniform(first), !c.stillShows) << c.frameStart;
        EXPECT_GT(frames, 1) << c.frameStart;
    }
}

} // namespace
