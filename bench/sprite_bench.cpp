#include "imageinfo.h"
#include "sprite.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

// A sprite that is only its image.
class ImageSprite : public KV::Sprite
{
public:
    explicit ImageSprite(const QImage& image) : m_image(image) {}

    QVariant property(const QString&) const override { return QVariant(); }
    void setProperty(const QString&, const QVariant&) override {}
    unsigned index() const override { return 0; }
    KV::Sprites* parent() const override { return nullptr; }
    KV::Sprite* duplicate() const override { return nullptr; }
    void crop() override {}
    void splitRGB() override {}
    bool isEmpty() const override { return m_image.isNull(); }
    bool isEqualTo(const KV::Sprite*) const override { return false; }
    KV::Texture* texture() const override { return nullptr; }
    QImage image() const override { return m_image; }
    KV::ImageInfo imageInformation() const override { return KV::ImageInfo(); }
    bool imageIsShared() const override { return false; }
    using KV::Sprite::setImage;
    void setImage(const QImage&, KV::ShareMode) override {}
    void setImage(const QImage&, bool, PaletteMode, KV::Palette*, KV::ShareMode) override {}
    KV::Palette* palette() const override { return nullptr; }
    void setPalette(KV::Palette*) override {}
    QPoint offset() const override { return QPoint(); }
    void setOffset(QPoint) override {}

private:
    QImage m_image;
};

// A 320 x 240 sprite aligned on a 640 x 480 canvas; the second argument moves it half
// off the canvas, so the clipped path is measured too.
void alignedBench(benchmark::State& state)
{
    const QImage::Format format = state.range(0) ? QImage::Format_ARGB32 : QImage::Format_Indexed8;
    QImage image(320, 240, format);
    if (format == QImage::Format_Indexed8)
        image.setColorTable(QVector<QRgb>(256, qRgb(1, 2, 3)));
    image.fill(1);
    const ImageSprite sprite(image);
    const QPoint axis = state.range(1) ? QPoint(480, 120) : QPoint(160, 120);
    for (auto _ : state)
        benchmark::DoNotOptimize(sprite.aligned(axis, QPoint(320, 240), QPoint(320, 240)));
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(alignedBench)->ArgNames({"argb", "clipped"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
