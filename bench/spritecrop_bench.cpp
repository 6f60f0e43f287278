#include "common/benchpaths.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "spriteeditor/spritebatches.h"
#include "spriteeditor/spritecrop.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/image/imageprocessing.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

// The work items of cropping every sprite of 2002_rugal (1,283 sprites), the images copied
// once from the archive.
const QVector<SpriteChange>& rugalItems()
{
    static const QVector<SpriteChange> items = [] {
        MSprites sprites(10);
        QVector<SpriteChange> out;
        if (!sprites.fromFile(*KV::FileSystemArchive::instance(),
                              BenchPaths::corpusPath(QStringLiteral("chars/2002_rugal/2002_rugal.sff")), 0, nullptr))
            return out;
        for (unsigned i = 0; i < sprites.count(); ++i)
            out.append({nullptr, sprites.sprite(i)->image(MSprite::NoPalette), QPoint(), false});
        return out;
    }();
    return items;
}

// What the editor's crop does: batches of one item per thread on the global pool.
// Argument: the pool's thread count, 0 for all cores.
void BM_SpriteCropRugalBatches(benchmark::State& state)
{
    const int threads = state.range(0) ? int(state.range(0)) : QThread::idealThreadCount();
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    if (rugalItems().isEmpty())
        state.SkipWithError("2002_rugal.sff is missing");
    for (auto _ : state) {
        QVector<SpriteChange> items = rugalItems();
        SpriteBatches(items.size(), threads).run(items, cropSprite, nullptr);
        benchmark::DoNotOptimize(items.data());
    }
    QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    state.SetItemsProcessed(qint64(state.iterations()) * rugalItems().size());
}

// The anchor: KV::cropImage over the same images on the calling thread.
void BM_SpriteCropRugalOneCore(benchmark::State& state)
{
    if (rugalItems().isEmpty())
        state.SkipWithError("2002_rugal.sff is missing");
    for (auto _ : state) {
        QVector<SpriteChange> items = rugalItems();
        for (SpriteChange& item : items)
            item.changed = KV::cropImage(item.image, &item.offset, 0);
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(qint64(state.iterations()) * rugalItems().size());
}

} // namespace

BENCHMARK(BM_SpriteCropRugalBatches)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SpriteCropRugalOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();
