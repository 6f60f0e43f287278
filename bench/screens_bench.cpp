// The screens' costs: one frame of the 3S title, of the corpus select with its team menu and
// of the 3S fight screen over two players, each drawn on the painter path, against the
// 16.7 ms of a frame at 60 Hz; starting the game on the 3S and the corpus screenpack with the
// select's portraits against reading the bytes of the files that start reads.
#include "common/benchpaths.h"
#include "support/screenpackrun.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/screens/mfightscreen.h"
#include "engine/screens/mfightscreenteams.h"
#include "engine/screens/mmotif.h"
#include "engine/screens/mselectinfo.h"

#include "kv/render/offscreenrenderwidget.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int Width = 320;
constexpr int Height = 240;

struct Screenpack
{
    const char* set;
    const char* motif;
};

const Screenpack s_3s{"content", "data/3S/system.def"};
const Screenpack s_corpus{"corpus", "data/system.def"};

QString setRoot(const Screenpack& pack)
{
    return QByteArray(pack.set) == "corpus" ? BenchPaths::corpusPath() : BenchPaths::contentPath();
}

// The painter path's target: frames are drawn into one picture.
class PainterTarget
{
public:
    PainterTarget()
        : m_target(false, QSize(Width, Height))
        , m_picture(Width, Height, QImage::Format_ARGB32_Premultiplied)
    {
        m_target.setRenderer(&Engine::g_sys);
        Engine::MGraphicsSystem::setResolution(Engine::MSize{Width, Height});
        Engine::MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, Width - 1, Height - 1});
    }
    ~PainterTarget() { m_target.setRenderer(nullptr); }

    template<class Draw>
    void frame(const Draw& draw)
    {
        QPainter painter(&m_picture);
        Engine::MGraphicsSystem::beginFrame(&painter);
        draw();
        Engine::MGraphicsSystem::endFrame();
    }

private:
    KV::OffScreenRenderWidget m_target;
    QImage m_picture;
};

bool started(const FlowTest::ScreenpackRun& run, benchmark::State& state)
{
    if (!run.failure().empty())
        state.SkipWithError(run.failure().c_str());
    return run.failure().empty();
}

void step(Engine::MGameSystem& game)
{
    game.loop.phase = 0;
    game.stepGameFlow();
    game.render();
}

void perFrameBudget(benchmark::State& state)
{
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TitleFrame(benchmark::State& state)
{
    FlowTest::ScreenpackRun run(setRoot(s_3s), s_3s.motif);
    if (!started(run, state))
        return;
    Engine::MGameSystem& game = run.block();
    // The attract demo would leave the title.
    game.motif->demoMode.titleWaitTime = -1;
    game.beginGameFlow(Engine::MCommonLoop::ModeSelect, false);
    PainterTarget target;
    for (auto _ : state)
        target.frame([&game] { step(game); });
    perFrameBudget(state);
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_SelectFrame(benchmark::State& state)
{
    FlowTest::ScreenpackRun run(setRoot(s_corpus), s_corpus.motif);
    if (!started(run, state))
        return;
    Engine::MGameSystem& game = run.block();
    game.showPlayer1 = game.showPlayer2 = true;
    // Team arcade: the grid, the portraits, the cursor and the team menu.
    game.menuChoice = 2;
    game.startSide = 0;
    game.beginGameFlow(Engine::MCommonLoop::CharSelect, false);
    PainterTarget target;
    for (auto _ : state)
        target.frame([&game] { step(game); });
    perFrameBudget(state);
}
BENCHMARK(BM_SelectFrame)->Unit(benchmark::kMicrosecond);

void setPlayer(Engine::MPlayer& player, int life, int power)
{
    player.lifeMax = 1000;
    player.life = life;
    player.lifeBar = life;
    player.redLife = life + 100;
    player.powerMax = 3000;
    player.power = power;
    player.powerBar = power;
}

void BM_FightScreenFrame(benchmark::State& state)
{
    FlowTest::ScreenpackRun run(setRoot(s_3s), s_3s.motif);
    if (!started(run, state))
        return;
    const Engine::MFightScreen& screen = *run.block().fightScreen;
    Engine::MReleased<Engine::MPlayer> first(Engine::MPlayer::create(nullptr));
    Engine::MReleased<Engine::MPlayer> second(Engine::MPlayer::create(nullptr));
    setPlayer(*first, 700, 2100);
    setPlayer(*second, 250, 900);
    Engine::MFightScreenTeams fight;
    fight.players[0] = first.get();
    fight.players[1] = second.get();
    for (Engine::MFightScreenTeams::Team& team : fight.teams) {
        team.memberCount = 1;
        team.winsNeeded = 2;
        team.winIcons[0] = -1;
    }
    fight.teams[0].wins = 1;
    fight.teams[0].winIcons[0] = 0;
    PainterTarget target;
    int tick = 0;
    for (auto _ : state) {
        fight.roundTime = 99 * 60 - tick++ % (99 * 60);
        target.frame([&] {
            for (int layer = 0; layer < 3; ++layer)
                screen.render(layer, fight);
        });
    }
    perFrameBudget(state);
}
BENCHMARK(BM_FightScreenFrame)->Unit(benchmark::kMicrosecond);

// Start and release on the screenpack, the select's characters and portraits read: 0 3S,
// 1 the corpus.
void BM_ScreenpackStart(benchmark::State& state)
{
    const Screenpack& pack = state.range(0) ? s_corpus : s_3s;
    for (auto _ : state) {
        FlowTest::ScreenpackRun run(setRoot(pack), pack.motif);
        if (!started(run, state))
            return;
        run.block().showPlayer1 = run.block().showPlayer2 = true;
        run.block().initChars();
        benchmark::DoNotOptimize(run.block().selectInfo->cellCount());
    }
}
BENCHMARK(BM_ScreenpackStart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The file a select line names as the engine's file layer finds it: either separator, any
// letter case; empty when there is none.
QString caseless(QDir dir, const QString& relative)
{
    const QStringList parts = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto found = std::find_if(names.begin(), names.end(), [&](const QString& name) {
            return name.compare(parts[i], Qt::CaseInsensitive) == 0;
        });
        if (found == names.end())
            return QString();
        if (i + 1 == parts.size())
            return dir.filePath(*found);
        dir.cd(*found);
    }
    return QString();
}

// The sprite archive a character's DEF names ("sprite = ..." of its [Files]).
QString spriteFileOf(const QString& def)
{
    QFile file(def);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().split(';').first().trimmed();
        const int equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed().toLower() == "sprite")
            return QString::fromLatin1(line.mid(equals + 1).trimmed());
    }
    return QString();
}

// The anchor: the bytes of the screenpack's folder, the system fonts and of each character
// the select names that start reads (its DEF and sprite archive).
std::vector<QString> startFiles(const Screenpack& pack)
{
    std::vector<QString> files;
    const QDir root(setRoot(pack));
    const QString folder = QFileInfo(root.filePath(QString::fromLatin1(pack.motif))).absolutePath();
    for (QDirIterator it(folder, QDir::Files); it.hasNext();)
        files.push_back(it.next());
    for (QDirIterator it(root.filePath(QStringLiteral("../content/font")), {QStringLiteral("f-*")}, QDir::Files);
         it.hasNext();)
        files.push_back(it.next());
    FlowTest::ScreenpackRun run(setRoot(pack), pack.motif);
    if (!run.failure().empty())
        return files;
    Engine::MGameSystem& game = run.block();
    game.showPlayer1 = game.showPlayer2 = true;
    game.initChars();
    const Engine::MSelectInfo& select = *game.selectInfo;
    for (int i = 0; i < select.cellCount(); ++i) {
        const Engine::MSelectCell& cell = *select.cell(i);
        if (cell.charIndex < 0)
            continue;
        // The cell's folder is relative to the game folder, whose chars are the set's.
        const QString def = caseless(root, QString::fromLatin1(cell.folder + cell.defFile));
        if (def.isEmpty())
            continue;
        files.push_back(def);
        const QDir charFolder = QFileInfo(def).dir();
        const QString sprites = caseless(charFolder, spriteFileOf(def));
        if (!sprites.isEmpty())
            files.push_back(sprites);
    }
    return files;
}

void BM_ScreenpackBytes(benchmark::State& state)
{
    const std::vector<QString> files = startFiles(state.range(0) ? s_corpus : s_3s);
    qint64 total = 0;
    for (auto _ : state) {
        total = 0;
        for (const QString& name : files) {
            QFile file(name);
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetLabel(std::to_string(files.size()) + " files, " + std::to_string(total / 1024) + " KiB");
}
BENCHMARK(BM_ScreenpackBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
