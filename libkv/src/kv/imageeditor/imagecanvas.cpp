/*
 * Applies document-wide changes to the layers and merges the visible ones into one image. Each
 * undoable change opens a macro, so the canvas command and the layers' own commands undo as one
 * step; macros may nest, as when cropping or rotating calls setSize. One painter is cached per
 * format and aimed at the active layer on request. Listeners hear of changes through signals, sent
 * once the new values are in place.
 */
#include "imagecanvas.h"

#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepalette.h"
#include "kv/imageeditor/imageundocommand.h"
#include "kv/imageeditor/indexpainter.h"
#include "kv/imageeditor/rasterlayer.h"
#include "kv/imageeditor/rgbapainter.h"

#include <QHash>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>

namespace KV {

ImageCanvas::ImageCanvas(ImagePalette* palette) : m_palette(palette), m_layers(this)
{
}

ImageCanvas::~ImageCanvas()
{
    // The painter holds pointers to a layer's image and to the selection, so it goes before
    // either.
    m_cachedPainter.reset();
    // The steps release the layers they hold before the list releases its own.
    m_undoStack.clear();
}

void ImageCanvas::setPosition(QPoint position)
{
    m_position = position;
    emit positionChanged();
}

void ImageCanvas::setZoomLevel(double zoom)
{
    const double w = m_size.width();
    const double h = m_size.height();
    const double smaller = std::min(w * zoom, h * zoom);
    // The side that gives the smaller shown length sets the limit: 100 x 20 at zoom 1 shows only
    // 20, so the factor becomes 50 / 20 = 2.5. This branch comes first and may pass 32: a side of
    // one pixel gives 50.
    const double side = w * zoom == smaller ? w : h;
    // A canvas without pixels has no side to keep at 50: only the upper limit applies.
    if (smaller < 50 && side > 0)
        m_zoomLevel = double(50.0f / float(side));
    else if (zoom > 32)
        m_zoomLevel = 32;
    else
        m_zoomLevel = zoom;
    emit zoomChanged();
}

unsigned int ImageCanvas::fillValue() const
{
    const unsigned char background = m_palette->background();
    return m_format == RGBA ? m_palette->color(background) : background;
}

void ImageCanvas::setSize(QSize size, QPoint offset, bool undoable)
{
    // Only the size and selection change here; layer images keep their dimensions.
    if (!undoable) {
        m_size = size;
        m_selection.setSize(size);
        emit sizeChanged();
        return;
    }
    m_undoStack.beginMacro(QStringLiteral("setSize"));
    // The command takes the old size, so it must be made before m_size is overwritten.
    m_undoStack.push(new ImageCanvasSize(this, m_size));
    m_size = size;
    m_selection.setSize(size);
    const unsigned int fill = fillValue();
    for (unsigned int row = 0; row < m_layers.count(); ++row)
        m_layers.at(row)->resize(size, offset, fill);
    m_undoStack.endMacro();
    emit sizeChanged();
}

void ImageCanvas::swapSize(QSize& size)
{
    // The argument comes back holding the former size, so a second call with the same variable
    // restores it.
    std::swap(m_size, size);
    m_selection.setSize(m_size);
    emit sizeChanged();
}

void ImageCanvas::makePainter(Format format)
{
    m_cachedPainter.reset(painter(format, m_palette));
}

void ImageCanvas::setFormat(Format format, bool undoable)
{
    if (undoable) {
        m_undoStack.beginMacro(QStringLiteral("setFormat"));
        m_undoStack.push(new ImageCanvasFormat(this, m_format));
    }
    // The format starts as RGBA, so a first call with RGBA sees no change; the null check still
    // gets the painter made.
    if (format != m_format || !m_cachedPainter)
        makePainter(format);
    m_format = format;
    if (undoable) {
        for (unsigned int row = 0; row < m_layers.count(); ++row)
            m_layers.at(row)->reformat(format, m_palette);
        m_undoStack.endMacro();
    }
    emit formatChanged();
}

void ImageCanvas::swapFormat(Format& format)
{
    std::swap(m_format, format);
    // After the swap the argument holds the old format, so this asks whether the format really
    // changed.
    if (m_format != format || !m_cachedPainter)
        makePainter(m_format);
    emit formatChanged();
}

void ImageCanvas::resize(QSize size, ImageResizeFilter filter)
{
    m_undoStack.beginMacro(QStringLiteral("resize"));
    m_undoStack.push(new ImageCanvasSize(this, m_size));
    m_size = size;
    m_selection.setSize(size);
    for (unsigned int row = 0; row < m_layers.count(); ++row)
        m_layers.at(row)->resize(size, filter);
    m_undoStack.endMacro();
    emit sizeChanged();
}

void ImageCanvas::flip(bool horizontal, bool vertical)
{
    m_undoStack.beginMacro(QStringLiteral("flip"));
    for (unsigned int row = 0; row < m_layers.count(); ++row)
        m_layers.at(row)->flip(horizontal, vertical);
    emit layerChanged();
    m_undoStack.endMacro();
}

void ImageCanvas::rotate(float angle, ImageResizeFilter filter)
{
    if (!m_activeLayer)
        return;
    m_undoStack.beginMacro(QStringLiteral("rotate"));
    m_activeLayer->rotate(angle, fillValue(), filter);
    const QSize rotated = m_activeLayer->image.size();
    // The rotated layer already has its new size; setSize brings the canvas and the other layers
    // to it, centred. Its macro nests in this one, keeping the rotation a single undo step.
    if (!rotated.isEmpty() && rotated != m_size)
        setSize(rotated, QPoint(-65536, 0), true);
    else
        emit layerChanged();
    m_undoStack.endMacro();
}

QPoint ImageCanvas::crop()
{
    // A start value larger than the margins expected, so that the minimum works from the first
    // layer on; if it survives, no layer had content.
    const int start = 999999;
    int left = start, top = start, right = start, bottom = start;
    const int w = m_size.width();
    const int h = m_size.height();
    for (unsigned int row = 0; row < m_layers.count(); ++row) {
        const QRect content = m_layers.at(row)->cropRect();
        // An empty layer says nothing about where the content of the others ends.
        if (!content.isValid())
            continue;
        left = std::min(left, content.left());
        top = std::min(top, content.top());
        // QRect::right() is the last column inside. With width 100 and content from 10 to 79, the
        // margins are 10 and 100 - 1 - 79 = 20, leaving a width of 70 and an offset of -10.
        right = std::min(right, w - 1 - content.right());
        bottom = std::min(bottom, h - 1 - content.bottom());
    }
    if (left == start)
        return QPoint(0, 0);
    m_undoStack.beginMacro(QStringLiteral("crop"));
    setSize(QSize(w - left - right, h - top - bottom), QPoint(-left, -top), true);
    m_undoStack.endMacro();
    return QPoint(-left, -top);
}

namespace {

// The translucent colours above a pixel's first opaque one, lowest last, combined so that
// each higher colour counts one half.
QRgb combine(const QRgb* colours, int count)
{
    // Starts from the lowest colour and moves halfway to each one above. The shift rounds down:
    // from 200 towards 100 gives 150, from 10 towards 5 gives 7.
    int c[4] = {qRed(colours[count - 1]), qGreen(colours[count - 1]), qBlue(colours[count - 1]),
                qAlpha(colours[count - 1])};
    for (int i = count - 2; i >= 0; --i) {
        const int u[4] = {qRed(colours[i]), qGreen(colours[i]), qBlue(colours[i]), qAlpha(colours[i])};
        for (int k = 0; k < 4; ++k)
            c[k] += (u[k] - c[k]) >> 1;
    }
    return qRgba(c[0], c[1], c[2], c[3]);
}

} // namespace

QImage ImageCanvas::mergeLayers(QString* name) const
{
    QVector<const ImageLayer*> visible;
    // Walking backwards and prepending keeps row order, so the first entry is the topmost layer
    // and the last the bottom-most.
    for (int row = int(m_layers.count()) - 1; row >= 0; --row)
        if (m_layers.at(unsigned(row))->visible)
            visible.prepend(m_layers.at(unsigned(row)));
    if (name && !visible.isEmpty())
        *name = visible.last()->name;
    QImage result(m_size, m_format == RGBA ? QImage::Format_ARGB32 : QImage::Format_Indexed8);
    result.fill(0);
    if (m_format == RGBA) {
        // An empty canvas gives a null image, which a QPainter cannot draw on.
        if (result.isNull())
            return result;
        QPainter painter(&result);
        // Drawn from the bottom up, so row 0 ends on top.
        for (int i = visible.size() - 1; i >= 0; --i)
            const_cast<ImageLayer*>(visible.at(i))->render(painter);
        return result;
    }
    const QVector<QRgb> table = m_palette->toRgbPal();
    result.setColorTable(table);
    const int layers = visible.size();
    QVarLengthArray<const uchar*, 16> lines(layers);
    QVarLengthArray<QRgb, 16> collected(layers);
    // The nearest index of each combined colour is searched once.
    QHash<QRgb, uchar> nearest;
    QRgb lastColour = 0;
    uchar lastIndex = 0;
    bool haveLast = false;
    for (int y = 0; y < m_size.height(); ++y) {
        // A layer whose size differs from the canvas is left out, since the loop below would read
        // outside its lines.
        for (int i = 0; i < layers; ++i)
            lines[i] = visible.at(i)->image.size() == m_size ? visible.at(i)->image.constScanLine(y) : nullptr;
        uchar* out = result.scanLine(y);
        for (int x = 0; x < m_size.width(); ++x) {
            int count = 0;
            int first = -1;
            for (int i = 0; i < layers; ++i) {
                if (!lines[i])
                    continue;
                const uchar index = lines[i][x];
                const QRgb colour = table[index];
                const int alpha = qAlpha(colour);
                if (alpha == 0)
                    continue;
                if (count == 0)
                    first = index;
                collected[count++] = colour;
                // Nothing below an opaque pixel can show, so the search down the layers ends here.
                if (alpha == 255)
                    break;
            }
            // No layer has a visible colour here; the pixel keeps index 0 from the fill above.
            if (count == 0)
                continue;
            // A lone opaque pixel keeps its own index. A search by colour could return another
            // entry when the palette holds the same colour twice.
            if (count == 1 && qAlpha(collected[0]) == 255) {
                out[x] = uchar(first);
                continue;
            }
            const QRgb colour = combine(collected.constData(), count);
            // Neighbouring pixels often combine to the same colour, so the last result is tried
            // before the hash.
            if (haveLast && colour == lastColour) {
                out[x] = lastIndex;
                continue;
            }
            auto found = nearest.constFind(colour);
            if (found == nearest.constEnd())
                found = nearest.insert(colour, m_palette->index(QColor::fromRgba(colour)));
            out[x] = found.value();
            lastColour = colour;
            lastIndex = found.value();
            haveLast = true;
        }
    }
    return result;
}

ImagePainter* ImageCanvas::painter()
{
    if (!m_activeLayer || !m_cachedPainter)
        return nullptr;
    // Aimed afresh on each call, because the active layer may have changed. Callers should not
    // keep the pointer: a format change deletes this painter.
    m_cachedPainter->setImage(&m_activeLayer->image);
    return m_cachedPainter.get();
}

ImagePainter* ImageCanvas::painter(Format format, ImagePalette* palette)
{
    if (format == RGBA)
        return new RGBAPainter(palette, &m_selection);
    return new IndexPainter(palette, &m_selection);
}

ImageLayer* ImageCanvas::newRasterLayer(const QImage& image, unsigned int row)
{
    // A given image is used as it comes, without conversion here to the canvas's size or format.
    ImageLayer* layer = image.isNull() ? new RasterLayer(this, m_size, m_format) : new RasterLayer(this, image);
    m_layers.insert(layer, int(row), true);
    return layer;
}

void ImageCanvas::changing(ImageLayer* layer)
{
    // Call this before altering the pixels; the step keeps the image found at this moment.
    m_undoStack.push(new RasterLayerEdit(layer));
}

} // namespace KV
