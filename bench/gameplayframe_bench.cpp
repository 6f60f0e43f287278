// The gameplay share of a fight frame on the painter path of a 320 by 240 target: 64
// animations of ryuu ticked and drawn, the boxes of every pair of them tested, and
// stages/outback.def (1490 Visible controllers) ticked and drawn. The anchor is the frame
// budget of 16.7 ms at 60 Hz.
#include "common/benchpaths.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/animation/mclsns.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/platform/mtextfile.h"
#include "kv/render/offscreenrenderwidget.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Engine::MGraphicsSystem;

// With 64 players a frame tests 64 * 63 / 2 = 2016 pairs, so the pair loop grows with the square
// of this number.
constexpr int Players = 64;

// The sprite set is given back through its own release(), so the unique_ptr must not delete it.
struct SpritesRelease
{
    void operator()(Engine::MSprites* set) const { set->release(); }
};

// Holds the loaded fight and hooks it into the engine's static state. The draw hook carries no
// instance, so drawCurrent() finds the object through s_current; two objects alive at once would
// overwrite each other's hook.
class GameplayFrame
{
public:
    GameplayFrame() : m_previous(QDir::currentPath()), m_target(false, QSize(320, 240))
    {
        // The stage is opened by a relative path, which resolves against this directory;
        // m_previous took the old one before this line.
        QDir::setCurrent(BenchPaths::corpusPath());
        m_target.setRenderer(&Engine::g_sys);
        MGraphicsSystem::setResolution(Engine::MSize{320, 240});
        // The rectangle names the last column and row, 319 and 239, not the size.
        MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
        Engine::MFile file;
        if (file.open("stages/outback.def", "rb") && m_text.load(file, 0))
            m_bg = Engine::MBGDef::parse(nullptr, &m_text, "BG", "stages", false, nullptr, nullptr, nullptr);
        const QByteArray ryuu = QFile::encodeName(BenchPaths::contentPath(QStringLiteral("chars/ryuu/ryuu")));
        m_sprites.reset(Engine::MSprites::fromFile((ryuu + ".sff").constData(), nullptr));
        m_animations = Engine::MAnimations::parse((ryuu + ".air").constData(), false, nullptr);
        if (m_animations && m_animations->count() > 0) {
            // The copies share one animation set and one sprite set, which are declared before
            // m_players and therefore outlive them.
            m_players.assign(Players, Engine::MAnimationState(m_animations.get(), m_sprites.get(), nullptr));
            // Players start on different animations, wrapping round at the end: with 10 slots,
            // player 12 starts on slot 2.
            for (int i = 0; i < Players; ++i)
                m_players[std::size_t(i)].change(m_animations->slotAt(int(unsigned(i) % m_animations->count()))->number,
                                                 false);
        }
        // Set before the hook, because drawCurrent() dereferences it without a test.
        s_current = this;
        MGraphicsSystem::s_drawFrame = drawCurrent;
    }
    ~GameplayFrame()
    {
        // The hook goes before s_current, so no draw can reach a null pointer.
        MGraphicsSystem::s_drawFrame = nullptr;
        s_current = nullptr;
        m_bg.reset();
        m_target.setRenderer(nullptr);
        QDir::setCurrent(m_previous);
    }
    GameplayFrame(const GameplayFrame&) = delete;
    GameplayFrame& operator=(const GameplayFrame&) = delete;

    // Must hold before frame() or controllers() is called, since both use m_bg unchecked. Missing
    // or empty animations show up as an empty m_players.
    bool ready() const { return m_bg && m_sprites && !m_players.empty(); }
    unsigned controllers() const { return m_bg->controllers.count(); }

    // Ticks and tests outside the paint, draws inside it, as the fight loop does.
    void frame()
    {
        m_bg->tick();
        for (Engine::MAnimationState& p : m_players)
            p.tick();
        for (std::size_t a = 0; a < m_players.size(); ++a) {
            // Starting at a + 1 takes each pair once and never tests a player against itself.
            for (std::size_t b = a + 1; b < m_players.size(); ++b) {
                const Engine::MAnimElement* ea = m_players[a].element;
                const Engine::MAnimElement* eb = m_players[b].element;
                // A player without a current element has no boxes to test. The test is one way:
                // clsn1 of the first against clsn2 of the second.
                if (ea && eb)
                    m_hits += Engine::MCLSNs::isColliding(false, ea->clsn1, true, eb->clsn2, {40, 0, 0});
            }
        }
        // Painting comes back into draw() through the s_drawFrame hook.
        m_target.update();
        benchmark::DoNotOptimize(m_hits);
    }

private:
    static void drawCurrent() { s_current->draw(); }

    void draw()
    {
        m_bg->update({0, 0}, {0, 0}, 1, {0, 0});
        // Layer 0 is drawn before the players and layer 1 after them, so the second covers them.
        m_bg->render(0);
        Engine::MRenderPacket parent;
        parent.flags = Engine::MRenderPacket::Position;
        for (int i = 0; i < Players; ++i) {
            // Scatters the players over x 20 to 299 and y 120 to 219, inside the target. Player 10
            // gets x = 20 + 370 % 280 = 110 and y = 120 + 530 % 100 = 150.
            parent.posX = float(20 + (i * 37) % 280);
            parent.posY = float(120 + (i * 53) % 100);
            m_players[std::size_t(i)].draw(parent, {1, 1});
        }
        m_bg->render(1);
    }

    static GameplayFrame* s_current;

    QString m_previous;
    KV::OffScreenRenderWidget m_target;
    Engine::MTextFile m_text;
    std::unique_ptr<Engine::MBGDef> m_bg;
    std::unique_ptr<Engine::MSprites, SpritesRelease> m_sprites;
    std::unique_ptr<Engine::MAnimations> m_animations;
    std::vector<Engine::MAnimationState> m_players;
    int m_hits = 0;
};

GameplayFrame* GameplayFrame::s_current = nullptr;

void BM_GameplayFrameShare(benchmark::State& state)
{
    GameplayFrame frame;
    if (!frame.ready()) {
        state.SkipWithError("ryuu or outback.def did not load");
        return;
    }
    for (auto _ : state)
        frame.frame();
    state.counters["controllers"] = frame.controllers();
    // The rate gives budget / time per frame and kInvert turns it over: a frame of 4.175 ms reads
    // 0.25, a quarter of the budget.
    state.counters["share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Wall time is what a frame budget is spent in, and it also feeds the share counter.
BENCHMARK(BM_GameplayFrameShare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
