#include "kv/widgets/eimagewidget.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

// The palette tool's image view at its highest zoom: a 1024 x 1024 indexed image at zoom 8
// in an 800 x 600 viewport, scrolled to the middle. Its repaint against drawing the
// exposed part of the image alone.
namespace {

constexpr int side = 1024;
constexpr float zoom = 8.0f;
const QSize viewport(800, 600);

QImage spriteLike()
{
    QImage image(side, side, QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, 255 - i, (i * 5) % 256);
    image.setColorTable(table);
    for (int y = 0; y < side; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < side; ++x)
            line[x] = uchar((x / 3 + y / 5) % 256);
    }
    return image;
}

// The part of the zoomed widget the viewport shows.
QRect exposedPart()
{
    const int middle = int(side * zoom) / 2;
    return QRect(QPoint(middle - viewport.width() / 2, middle - viewport.height() / 2), viewport);
}

void ImageWidgetRepaintZoom8(benchmark::State& state)
{
    QScrollArea area;
    area.viewport()->resize(viewport);
    auto* widget = new EImageWidget;
    area.setWidget(widget);
    widget->setImage(spriteLike());
    widget->setZoom(zoom);
    const QRect exposed = exposedPart();
    QImage target(viewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        widget->render(&target, QPoint(), QRegion(exposed), QWidget::DrawChildren);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * viewport.width() * viewport.height());
}

// The anchor: QPainter scaling the image pixels under the viewport, cut out and converted
// beforehand, onto it.
void ExposedPartAlone(benchmark::State& state)
{
    const QImage image = spriteLike();
    const QRect exposed = exposedPart();
    const QRect source(int(exposed.left() / zoom), int(exposed.top() / zoom), int(exposed.width() / zoom),
                       int(exposed.height() / zoom));
    const QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage target(viewport, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.drawImage(QRectF(QPointF(), QSizeF(viewport)), part);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetItemsProcessed(state.iterations() * viewport.width() * viewport.height());
}

} // namespace

BENCHMARK(ImageWidgetRepaintZoom8)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExposedPartAlone)->Unit(benchmark::kMicrosecond);
