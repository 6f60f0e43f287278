// The emulator's sprite sets and renderers: SFF loading against the editor's reader on one
// core, and 200 fixture sprites a frame on each renderer against plain drawImage and the
// 16.7 ms of a frame at 60 Hz.
#include "common/benchpaths.h"
#include "engine/platform/mfile.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/msprites.h"
#include "engine/support/mmemory.h"
#include "media/sfffile.h"
#include "kv/render/offscreenrenderwidget.h"
#include "kv/render/texture.h"

#include <QFile>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using Engine::MGraphicsSystem;

const char* const s_characters[3] = {"chars/2002_rugal/2002_rugal.sff", "chars/m2y/m2y.sff",
                                     "chars/Syo Kirishima/Syo-Kirishima.sff"};

// A file that cannot be opened gives an empty array, which the callers test for and turn into a
// skipped benchmark.
QByteArray corpus(const char* path)
{
    QFile file(BenchPaths::corpusPath(QString::fromUtf8(path)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Parses the set from a private copy of the bytes, made in a block from the engine's own
// allocator; that block is handed to the file and not freed here. The caller checks the result for
// null and calls release() on it. In BM_EmulatorSpritesFromFile the allocation and the copy are
// part of the timed work.
Engine::MSprites* loadSet(const QByteArray& bytes)
{
    void* copy = Engine::MMemory::alloc(std::size_t(bytes.size()));
    std::memcpy(copy, bytes.constData(), std::size_t(bytes.size()));
    Engine::MFile file;
    file.open(copy, std::size_t(bytes.size()), true);
    return Engine::MSprites::fromFile(&file, nullptr, nullptr, nullptr);
}

void BM_EmulatorSpritesFromFile(benchmark::State& state)
{
    MGraphicsSystem::release();
    const QByteArray bytes = corpus(s_characters[state.range(0)]);
    if (bytes.isEmpty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    for (auto _ : state) {
        // Const: GCC miscompiles the read-write form of DoNotOptimize on a pointer used after it.
        Engine::MSprites* const set = loadSet(bytes);
        benchmark::DoNotOptimize(set);
        // The set is released within the iteration, so the sets do not pile up in memory; the time
        // therefore includes freeing one.
        if (set)
            set->release();
    }
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.SetLabel(s_characters[state.range(0)]);
}

// The anchor: the editor's reader, its decoding pool held to one thread.
void BM_EditorSFFReadOneCore(benchmark::State& state)
{
    const QByteArray bytes = corpus(s_characters[state.range(0)]);
    if (bytes.isEmpty()) {
        state.SkipWithError("corpus file missing");
        return;
    }
    // The limit applies to the global pool of the whole process, so it is lifted again after the
    // loop, before other benchmarks run.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    for (auto _ : state) {
        // A new reader in each iteration starts without anything decoded by the one before.
        SFFFile file;
        benchmark::DoNotOptimize(file.read(bytes, false, nullptr));
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    state.SetBytesProcessed(qint64(state.iterations()) * bytes.size());
    state.SetLabel(s_characters[state.range(0)]);
}

constexpr int FrameSprites = 200;
constexpr int FrameWidth = 640;
constexpr int FrameHeight = 480;

// Derives the placement from i alone, so each frame and each renderer gets the same scene. X stays
// within 40 to 599 and y within 120 to 459. For i = 20, x = 40 + 740 % 560 = 220 and y = 120 +
// 1060 % 340 = 160, unflipped and blended. Of 200 sprites, 100 are flipped and 40 blended.
Engine::MRenderPacket placed(int i)
{
    Engine::MRenderPacket packet;
    packet.posX = float(40 + (i * 37) % 560);
    packet.posY = float(120 + (i * 53) % 340);
    packet.flip = i % 2;
    if (i % 5 == 0)
        packet.setBlend(3, 128, 128);
    return packet;
}

// The set that drawFrame() draws from. The callback takes no arguments, so the set reaches it
// through this pointer, which has to be assigned before the callback is installed.
const Engine::MSprites* s_frameSet = nullptr;

void drawFrame()
{
    MGraphicsSystem::clearScreen(Engine::mColor(20, 30, 40));
    const unsigned count = s_frameSet->m_sprites->count();
    for (int i = 0; i < FrameSprites; ++i) {
        // Steps through the set by sevens and wraps at its end: with 100 sprites, i = 15 takes
        // sprite 105 % 100 = 5. The set needs at least one sprite, as count is the divisor.
        const Engine::MSprite* sprite = s_frameSet->m_sprites->itemAt(int(unsigned(i * 7) % count));
        MGraphicsSystem::drawSprite(sprite, s_frameSet->remappedPalette(sprite->m_palette), placed(i));
    }
}

// One frame of 200 sprites of ryuu.sff on the renderer of the target kind (0 OpenGL,
// 1 painter), waited for.
void BM_EmulatorFrame200Sprites(benchmark::State& state)
{
    const bool openGL = state.range(0) == 0;
    // Switched on before the widget is built with the OpenGL flag. Both later exits of an OpenGL
    // run that reached drawing or found no context switch it off again.
    if (openGL)
        KV::Texture::setOpenGLEnabled(true);
    KV::OffScreenRenderWidget target(openGL, QSize(FrameWidth, FrameHeight));
    if (openGL && !target.isOpenGL()) {
        state.SkipWithError("no OpenGL here (run under xvfb-run)");
        KV::Texture::setOpenGLEnabled(false);
        return;
    }
    target.setRenderer(&Engine::g_sys);
    MGraphicsSystem::setResolution(Engine::MSize{FrameWidth, FrameHeight});
    // The right and bottom edges are inclusive, hence 639 and 479 for a 640 by 480 target.
    MGraphicsSystem::setBaseClipRect(Engine::MRect{0, 0, FrameWidth - 1, FrameHeight - 1});
    QFile file(BenchPaths::contentPath(QStringLiteral("chars/ryuu/ryuu.sff")));
    Engine::MSprites* set = file.open(QIODevice::ReadOnly) ? loadSet(file.readAll()) : nullptr;
    if (!set) {
        state.SkipWithError("fixture missing");
        target.setRenderer(nullptr);
        return;
    }
    s_frameSet = set;
    MGraphicsSystem::s_drawFrame = drawFrame;
    for (auto _ : state) {
        target.update();
        // OpenGL may return before the queued commands have run. Without glFinish() the loop would
        // time little more than their submission.
        if (openGL)
            QOpenGLContext::currentContext()->functions()->glFinish();
    }
    // The callback is removed before the set is released, so that no later draw can reach the
    // freed sprites.
    MGraphicsSystem::s_drawFrame = nullptr;
    set->release();
    target.setRenderer(nullptr);
    if (openGL)
        KV::Texture::setOpenGLEnabled(false);
    // The rate is 16.7 ms times the iterations over the elapsed time, and kInvert turns it over. A
    // frame of 1.67 ms thus shows as 0.1.
    state.counters["frame_share_of_16.7ms"] = benchmark::Counter(
        16.7e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The anchor: the same 200 images drawn with plain QPainter::drawImage, colour tables set.
void BM_PlainDrawImage200Sprites(benchmark::State& state)
{
    MGraphicsSystem::release();
    QFile file(BenchPaths::contentPath(QStringLiteral("chars/ryuu/ryuu.sff")));
    Engine::MSprites* set = file.open(QIODevice::ReadOnly) ? loadSet(file.readAll()) : nullptr;
    if (!set) {
        state.SkipWithError("fixture missing");
        return;
    }
    std::vector<QImage> images;
    const unsigned count = set->m_sprites->count();
    // Picks the same sprites in the same order as drawFrame(), with their colours resolved ahead
    // of the timed loop.
    for (int i = 0; i < FrameSprites; ++i) {
        const Engine::MSprite* sprite = set->m_sprites->itemAt(int(unsigned(i * 7) % count));
        QImage image = *static_cast<const QImage*>(sprite->bitmap().get());
        if (const Engine::MPalette* palette = set->remappedPalette(sprite->m_palette)) {
            const Engine::MDrawBitmap drawn = palette->bitmap();
            const auto* table = static_cast<const QImage*>(drawn.get());
            // The first row of the palette's bitmap is read as 256 QRgb entries, so it must hold
            // at least 1024 bytes. Setting the table detaches this QImage, leaving the sprite's
            // own image as it was.
            image.setColorTable(QVector<QRgb>(reinterpret_cast<const QRgb*>(table->constScanLine(0)),
                                              reinterpret_cast<const QRgb*>(table->constScanLine(0)) + 256));
        }
        images.push_back(image);
    }
    QImage frame(FrameWidth, FrameHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter is made anew for each frame, so its setup and its end are timed too.
        QPainter painter(&frame);
        painter.fillRect(frame.rect(), QColor(20, 30, 40));
        for (int i = 0; i < FrameSprites; ++i) {
            const Engine::MRenderPacket p = placed(i);
            // Only the position is used; the flip and the blend from placed() are not applied
            // here.
            painter.drawImage(QPointF(double(p.posX), double(p.posY)), images[std::size_t(i)]);
        }
    }
    // Released only after the last draw, since the copied images can still share pixel data with
    // the sprites.
    set->release();
}

} // namespace

// The range 0 to 2 indexes s_characters, so it has to change together with that array.
BENCHMARK(BM_EmulatorSpritesFromFile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditorSFFReadOneCore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmulatorFrame200Sprites)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDrawImage200Sprites)->Unit(benchmark::kMillisecond);
