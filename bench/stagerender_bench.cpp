// Frames of the engine's sprite view showing the still layers of a fixture stage
// (mrhodesert: sky, sun, clouds, back hills, ground, tiled as its DEF says) on a 640 by 480
// target in stage mode: through OpenGL, on the painter path from cached pixmaps (a warm
// repaint), and on the painter path rebuilding every pixmap (a new renderer each frame). The
// anchors are a bare frame of the same target (its clear and background fill) and a copy of
// the frame's bytes.
#include "common/runshared.h"
#include "content/stagesprites.h"
#include "graphics/mgraphicsrenderer.h"
#include "media/msprite.h"

#include "kv/render/offscreenrenderwidget.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Layer
{
    int group;
    QPointF start;
    bool mask;
    QPoint tile;
    QSizeF spacing;
};

// The normal layers of the stage's DEF, in its order.
const Layer s_layers[] = {
    {3, {0, -40}, false, {1, 1}, {0, 0}},  {4, {0, -270}, true, {0, 0}, {0, 0}},
    {5, {0, -180}, true, {1, 1}, {100, 0}}, {6, {0, -100}, true, {1, 0}, {0, 0}},
    {8, {0, 612}, true, {1, 0}, {0, 0}},
};

class StageLayers : public KV::SpriteProvider
{
public:
    explicit StageLayers(const MSprites& sprites)
    {
        for (const Layer& layer : s_layers)
            for (unsigned i = 0; i < sprites.count(); ++i) {
                MSprite* sprite = sprites.sprite(i);
                if (sprite->properties().group != layer.group || sprite->properties().index != 0)
                    continue;
                MGraphicsRenderer::SpriteInfo info;
                info.modeByte = 1 | 0x20;
                info.sprite = sprite;
                const KV::ImageInfo image = sprite->imageInformation();
                info.size = QSizeF(image.width, image.height);
                // The ground line at the bottom of the 240-high screen.
                info.position = layer.start + QPointF(0, 240);
                info.offset = QPointF(-sprite->offset());
                info.transparent = layer.mask;
                info.tiling = layer.tile;
                info.tileSpacing = info.size + layer.spacing;
                infos.push_back(info);
                break;
            }
    }
    unsigned count() const override { return unsigned(infos.size()); }
    Info& get(unsigned int index) override { return infos[index]; }
    const Info& get(unsigned int index) const override { return infos[index]; }

    std::vector<MGraphicsRenderer::SpriteInfo> infos;
};

struct Stage
{
    Stage() : layers(std::make_unique<StageLayers>(StageSprites::sprites()))
    {
        // Textures are made before the first frame.
        for (const MGraphicsRenderer::SpriteInfo& info : layers->infos)
            info.sprite->texture();
    }
    std::unique_ptr<StageLayers> layers;
};

Stage& stage()
{
    return runShared<Stage>();
}

enum class Frame { Bare, Warm, Rebuilt };

// A renderer drawing the layers (or nothing, for the bare frame) on the target.
std::unique_ptr<MGraphicsRenderer> stageRenderer(KV::OffScreenRenderWidget& target, Frame kind)
{
    auto renderer = std::make_unique<MGraphicsRenderer>();
    renderer->stageMode = true;
    renderer->stageInfo.loadDefaults(MGraphicsRenderer::StageInfo::LocalSize);
    renderer->setVisibility(false, false, false, false, false, false, false);
    if (kind != Frame::Bare)
        renderer->setSprites(stage().layers.get());
    renderer->setZoomLevel(5);
    target.setRenderer(renderer.get());
    return renderer;
}

void frames(benchmark::State& state, bool openGL, Frame kind)
{
    stage();
    KV::OffScreenRenderWidget target(openGL, QSize(640, 480));
    if (openGL && !target.isOpenGL()) {
        state.SkipWithError("no OpenGL here (run under xvfb-run)");
        return;
    }
    std::unique_ptr<MGraphicsRenderer> renderer = stageRenderer(target, kind);
    KV::GraphicsRenderer::setOrigin(QPoint(320, 0));
    target.update();
    for (auto _ : state) {
        // A new renderer has converted nothing yet.
        if (kind == Frame::Rebuilt) {
            for (MGraphicsRenderer::SpriteInfo& info : stage().layers->infos)
                info.cache = MGraphicsRenderer::RasterSpritePix();
            renderer = stageRenderer(target, kind);
        }
        target.update();
        benchmark::DoNotOptimize(target.output());
    }
    state.SetItemsProcessed(state.iterations());
    target.setRenderer(nullptr);
}

void BM_StageViewBareFramePainter(benchmark::State& state)
{
    frames(state, false, Frame::Bare);
}

void BM_StageViewPainterWarm(benchmark::State& state)
{
    frames(state, false, Frame::Warm);
}

void BM_StageViewPainterRebuilt(benchmark::State& state)
{
    frames(state, false, Frame::Rebuilt);
}

void BM_StageViewBareFrameOpenGL(benchmark::State& state)
{
    frames(state, true, Frame::Bare);
}

void BM_StageViewOpenGL(benchmark::State& state)
{
    frames(state, true, Frame::Warm);
}

// A copy of one 640 by 480 frame of 32-bit pixels.
void BM_StageViewFrameCopy(benchmark::State& state)
{
    const std::vector<char> from(640 * 480 * 4, 1);
    std::vector<char> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_StageViewFrameCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StageViewBareFramePainter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageViewPainterWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageViewPainterRebuilt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageViewBareFrameOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageViewOpenGL)->Unit(benchmark::kMillisecond);
