// One complete frame of a running round (the fight's logic, then its drawing on a 320 by 240
// target, OpenGL to the end of its commands) with ryuu and raptor on a fixture stage, on the
// painter and on OpenGL (under xvfb-run).
// The anchor is the 16.7 ms of a frame at 60 Hz; frame_share_of_16.7ms is the ratio, in wall
// time, since OpenGL draws on its own threads.
#include "common/benchpaths.h"
#include "engine/flow/mgamesystem.h"
#include "match/matchrig.h"
#include "support/gametarget.h"

#include <benchmark/benchmark.h>

namespace {

const char* const s_stages[] = {"stages/mrhodesert.def", "stages/outback.def"};

void drawMatch()
{
    if (Engine::g_system)
        Engine::g_system->render();
}

// Args: the stage (0 mrhodesert, 1 the corpus's outback), the renderer (0 painter, 1 OpenGL).
void BM_MatchFrame(benchmark::State& state)
{
    const bool openGL = state.range(1) != 0;
    // The target before the match: its sprites are made for the target's renderer.
    EngineTest::GameTarget target(openGL, Engine::MSize{320, 240});
    if (openGL && !target.isOpenGL()) {
        state.SkipWithError("no OpenGL here (run under xvfb-run)");
        return;
    }
    {
        MatchRig rig(BenchPaths::contentPath(), BenchPaths::corpusPath());
        if (!rig.started() || !rig.startMatch("ryuu", "raptor", s_stages[state.range(0)]) || !rig.runFrames(400)) {
            state.SkipWithError(rig.failure().c_str());
        } else {
            // Walking in and attacking, so the camera moves and hits land.
            MatchRig::key('d', true);
            int frame = 0;
            for (auto _ : state) {
                MatchRig::key('f', ++frame % 20 == 0);
                if (!rig.runFrames(1)) {
                    state.SkipWithError(rig.failure().c_str());
                    break;
                }
                target.render(drawMatch);
            }
            MatchRig::key('d', false);
        }
    }
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_MatchFrame)->ArgsProduct({{0, 1}, {0, 1}})->UseRealTime()->Unit(benchmark::kMillisecond);
