// One complete frame of a running round (logic, then drawing on a 320 by 240 painter target)
// with ryuu and sonic on pacman.def, sonic's recovery on the ground leaving a shockwave of
// the common effects every twelve frames (Arg 1) or not (Arg 0).
// The anchor is the 16.7 ms of a frame at 60 Hz; frame_share_of_16.7ms is the ratio.
#include "common/benchpaths.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/platform/mgraphicssystem.h"
#include "kv/render/offscreenrenderwidget.h"
#include "match/matchrig.h"

#include <benchmark/benchmark.h>

namespace {

using Engine::MGraphicsSystem;

void drawFight()
{
    if (Engine::g_system)
        Engine::g_system->render();
}

void BM_FrameWithGameAnims(benchmark::State& state)
{
    KV::OffScreenRenderWidget target(false, QSize(320, 240));
    {
        MatchRig rig(BenchPaths::contentPath(), BenchPaths::corpusPath());
        if (!rig.started() || !rig.startMatch("ryuu", "sonic", "stages/pacman.def") || !rig.runFrames(300)) {
            state.SkipWithError(rig.failure().c_str());
        } else {
            target.setRenderer(&Engine::g_sys);
            MGraphicsSystem::setResolution(Engine::MSize{320, 240});
            MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
            MGraphicsSystem::s_drawFrame = drawFight;
            int frame = 0;
            for (auto _ : state) {
                if (state.range(0) != 0 && ++frame % 12 == 0)
                    rig.player(2)->changeState(5201);
                if (!rig.runFrames(1)) {
                    state.SkipWithError(rig.failure().c_str());
                    break;
                }
                target.update();
            }
            MGraphicsSystem::s_drawFrame = nullptr;
            target.setRenderer(nullptr);
        }
    }
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_FrameWithGameAnims)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
