// Frames of the graphics renderer: every sprite of a fixture stage at its axis, 640 by 480,
// on the painter path (converting each image, or from cached pixmaps) and through OpenGL.
// The anchor is the bare frame of the same target: its clear, background and read-back.
#include "common/runshared.h"
#include "content/stagesprites.h"
#include "support/spriterenderer.h"

#include "kv/render/offscreenrenderwidget.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Fills its list once in the constructor and doesn't resize it later, so the references that get()
// hands out stay valid as long as the provider does.
class AllSprites : public KV::SpriteProvider
{
public:
    explicit AllSprites(MSprites& sprites)
    {
        for (unsigned i = 0; i < sprites.count(); ++i) {
            KV::Sprite* sprite = sprites.sprite(i);
            Info info;
            info.modeByte = 1;
            // Negating the offset puts the axis on the origin: an offset of (30, 80) places the
            // top left corner at (-30, -80).
            info.position = QPointF(-sprite->offset());
            const KV::ImageInfo image = sprite->imageInformation();
            info.size = QSizeF(image.width, image.height);
            info.sprite = sprite;
            m_infos.push_back(info);
        }
    }
    unsigned count() const override { return unsigned(m_infos.size()); }
    Info& get(unsigned int index) override { return m_infos[index]; }
    const Info& get(unsigned int index) const override { return m_infos[index]; }

private:
    std::vector<Info> m_infos;
};


struct Stage
{
    Stage() : provider(std::make_unique<AllSprites>(StageSprites::sprites())) {}
    std::unique_ptr<AllSprites> provider;
};

Stage& stage()
{
    return runShared<Stage>();
}

// Shared body of the five benchmarks, which differ just in these flags. Target, renderer and first
// frame are set up outside the timed loop.
void frames(benchmark::State& state, bool openGL, bool withSprites, bool cached)
{
    Stage& s = stage();
    KV::OffScreenRenderWidget target(openGL, QSize(640, 480));
    // Without this test, a target that fell back from OpenGL would report its figures under the
    // OpenGL name.
    if (openGL && !target.isOpenGL()) {
        state.SkipWithError("no OpenGL here (run under xvfb-run)");
        return;
    }
    KVTest::SpriteRenderer renderer;
    renderer.cachePixmaps = cached;
    if (withSprites)
        renderer.setSprites(s.provider.get());
    target.setRenderer(&renderer);
    // The origin is the middle column, 80 pixels above the bottom edge of the 480 rows.
    KV::GraphicsRenderer::setOrigin(QPoint(320, 400));
    renderer.setVisibility(false, false, false, false, false, false, false);
    // One frame first: textures upload and pixmaps fill on first use.
    target.update();
    target.output();
    for (auto _ : state) {
        target.update();
        // Fetching the output in the loop makes the read-back part of the measured frame, in the
        // bare runs too.
        benchmark::DoNotOptimize(target.output());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["sprites"] = withSprites ? double(s.provider->count()) : 0;
    // The renderer is declared after the target and so destroyed first; the target must let go of
    // it before that.
    target.setRenderer(nullptr);
}

void BM_StageFramePainter(benchmark::State& state)
{
    frames(state, false, true, false);
}

// The unmeasured first frame in frames() fills the pixmaps, so the loop times drawing from them
// without the conversion.
void BM_StageFramePainterWarm(benchmark::State& state)
{
    frames(state, false, true, true);
}

void BM_StageFrameOpenGL(benchmark::State& state)
{
    frames(state, true, true, false);
}

// No provider is set here, so the cached flag has nothing to act on.
void BM_BareFramePainter(benchmark::State& state)
{
    frames(state, false, false, false);
}

void BM_BareFrameOpenGL(benchmark::State& state)
{
    frames(state, true, false, false);
}

} // namespace

BENCHMARK(BM_BareFramePainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFramePainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFramePainterWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFrameOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageFrameOpenGL)->Unit(benchmark::kMillisecond);
