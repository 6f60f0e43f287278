// One complete frame of a running round (the fight's logic, then its drawing on a 320 by 240
// painter target) with ryuu and raptor on a fixture stage.
// The anchor is the 16.7 ms of a frame at 60 Hz; frame_share_of_16.7ms is the ratio.
#include "common/benchapplication.h"
#include "engine/flow/mgamesystem.h"
#include "engine/platform/mgraphicssystem.h"
#include "kv/render/offscreenrenderwidget.h"
#include "match/matchrig.h"

#include <benchmark/benchmark.h>

namespace {

using Engine::MGraphicsSystem;

const char* const s_stages[] = {"stages/mrhodesert.def", "stages/outback.def"};

void drawMatch()
{
    if (Engine::g_system)
        Engine::g_system->render();
}

// Arg: the stage (0 mrhodesert, 1 the corpus's outback).
void BM_MatchFrame(benchmark::State& state)
{
    ensureBenchApplication();
    KV::OffScreenRenderWidget target(false, QSize(320, 240));
    {
        MatchRig rig(QStringLiteral(KV_FIXTURES_DIR), QStringLiteral(KV_FIXTURES_DIR "/../corpus"));
        if (!rig.started() || !rig.startMatch("ryuu", "raptor", s_stages[state.range(0)]) || !rig.runFrames(400)) {
            state.SkipWithError(rig.failure().c_str());
        } else {
            target.setRenderer(&Engine::g_sys);
            MGraphicsSystem::setResolution(Engine::MSize{320, 240});
            MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, 319, 239});
            MGraphicsSystem::s_drawFrame = drawMatch;
            // Walking in and attacking, so the camera moves and hits land.
            MatchRig::key('d', true);
            int frame = 0;
            for (auto _ : state) {
                MatchRig::key('f', ++frame % 20 == 0);
                if (!rig.runFrames(1)) {
                    state.SkipWithError(rig.failure().c_str());
                    break;
                }
                target.update();
            }
            MatchRig::key('d', false);
            MGraphicsSystem::s_drawFrame = nullptr;
            target.setRenderer(nullptr);
        }
    }
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
