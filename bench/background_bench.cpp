// One frame of a stage background: stages/outback.def (31 elements, 1490 Visible
// controllers) ticked, placed and drawn on the painter path of a 320 by 240 target. The
// anchor draws one frame's elements again without ticking or placing them; the frame
// budget is 16.7 ms.
#include "common/benchpaths.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mtextfile.h"
#include "kv/render/offscreenrenderwidget.h"

#include <QDir>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace {

using Engine::MGraphicsSystem;

std::function<void()> s_frame;

void drawFrame()
{
    s_frame();
}

// The stage read from the corpus, on a painter target of the game's size.
struct Outback
{
    Outback() : previous(QDir::currentPath()), target(false, QSize(320, 240))
    {
        QDir::setCurrent(BenchPaths::corpusPath());
        target.setRenderer(&Engine::g_sys);
        MGraphicsSystem::setResolution(Engine::MSize{320, 240});
        MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
        Engine::MFile file;
        if (file.open("stages/outback.def", "rb") && text.load(file, 0))
            bg = Engine::MBGDef::parse(nullptr, &text, "BG", "stages", false, nullptr, nullptr, nullptr);
        MGraphicsSystem::s_drawFrame = drawFrame;
    }
    ~Outback()
    {
        MGraphicsSystem::s_drawFrame = nullptr;
        bg.reset();
        target.setRenderer(nullptr);
        QDir::setCurrent(previous);
    }
    void frame()
    {
        bg->tick();
        s_frame = [this] {
            bg->update({0, 0}, {0, 0}, 1, {0, 0});
            bg->render(0);
            bg->render(1);
        };
        target.update();
    }

    QString previous;
    KV::OffScreenRenderWidget target;
    Engine::MTextFile text;
    std::unique_ptr<Engine::MBGDef> bg;
};

void BM_OutbackFrame(benchmark::State& state)
{
    Outback stage;
    if (!stage.bg) {
        state.SkipWithError("outback.def did not read");
        return;
    }
    for (auto _ : state)
        stage.frame();
    state.counters["controllers"] = stage.bg->controllers.count();
}
BENCHMARK(BM_OutbackFrame)->Unit(benchmark::kMicrosecond);

// Anchor: the draws of one ticked and placed frame, repeated without ticking or placing.
void BM_OutbackDrawsOnly(benchmark::State& state)
{
    Outback stage;
    if (!stage.bg) {
        state.SkipWithError("outback.def did not read");
        return;
    }
    stage.bg->tick();
    stage.bg->update({0, 0}, {0, 0}, 1, {0, 0});
    s_frame = [&] {
        stage.bg->render(0);
        stage.bg->render(1);
    };
    for (auto _ : state)
        stage.target.update();
}
BENCHMARK(BM_OutbackDrawsOnly)->Unit(benchmark::kMicrosecond);

} // namespace
