/*
 * Moves pixels by rebuilding the layer from a snapshot instead of shifting what is already there.
 * activeLayerChanged() splits the layer into a hole image and a floating image and copies the
 * selection mask; moved() combines them at an offset, so repeated moves lose nothing. m_offset is
 * the distance already settled: a drag adds to it on release, an arrow key at once.
 * canvas->changing() has to run before the first moved() of a drag or key press.
 */
#include "selmovetool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepalette.h"

#include <QPainter>
#include <QWidget>

#include <cstring>

namespace KV {

SelMoveTool::SelMoveTool(ImageCanvas* canvas) : ImageTool(canvas, new QWidget)
{
}

void SelMoveTool::activated()
{
    activeLayerChanged();
}

void SelMoveTool::activeLayerChanged()
{
    // Without layers the previous snapshot stays. With layers but no active one, a null image goes
    // through the filter instead.
    if (m_canvas->layers().count() == 0)
        return;
    ImageLayer* layer = m_canvas->activeLayer();
    const QImage image = layer ? layer->image.copy() : QImage();
    const unsigned int fill = m_canvas->fillValue();
    // A deep copy, because moved() replaces the canvas selection while later moves still need the
    // original mask.
    m_savedMask = m_canvas->selection().mask().copy();
    m_holeImage = m_canvas->selection().filter(image, false, fill);
    m_floatImage = m_canvas->selection().filter(image, true, fill);
    m_offset = QPoint();
}

// Converts the whole distance since the press, not single steps, so rounding errors do not add up.
// At zoom 4, 10 widget pixels are 2.5 and round to 3.
QPoint SelMoveTool::dragDistance(QPoint widgetPoint) const
{
    const QPoint d = widgetPoint - m_widgetPos;
    const double zoom = m_canvas->zoomLevel();
    return QPoint(qRound(d.x() / zoom), qRound(d.y() / zoom));
}

void SelMoveTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
    if (ImageLayer* layer = usableLayer())
        m_canvas->changing(layer);
}

void SelMoveTool::mouseMoved(Qt::KeyboardModifiers, QPoint widgetPoint, QPoint, QCursor& cursor)
{
    cursor.setShape(Qt::SizeAllCursor);
    if (m_pressed && usableLayer())
        moved(m_offset + dragDistance(widgetPoint));
}

void SelMoveTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                                QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mouseReleased(modifiers, button, widgetPoint, canvasPoint, cursor);
    if (usableLayer())
        m_offset += dragDistance(widgetPoint);
}

bool SelMoveTool::keyPressed(Qt::KeyboardModifiers, int key)
{
    QPoint step;
    switch (key) {
    case Qt::Key_Left:
        step = QPoint(-1, 0);
        break;
    case Qt::Key_Up:
        step = QPoint(0, -1);
        break;
    case Qt::Key_Right:
        step = QPoint(1, 0);
        break;
    case Qt::Key_Down:
        step = QPoint(0, 1);
        break;
    default:
        return false;
    }
    ImageLayer* layer = usableLayer();
    // Leaves before m_offset changes, so a refused key does not shift the next move.
    if (!layer)
        return false;
    m_offset += step;
    m_canvas->changing(layer);
    moved(m_offset);
    return true;
}

void SelMoveTool::moved(QPoint o)
{
    ImageLayer* layer = m_canvas->activeLayer();
    if (!layer || m_holeImage.isNull() || m_savedMask.size() != m_floatImage.size())
        return;
    // The hole is copied because the next move starts from it again. Pixels pushed past the edge
    // are only clipped from the result; they remain in m_floatImage and return when moved back.
    QImage result = m_holeImage.copy();
    if (result.format() == QImage::Format_Indexed8) {
        ImagePalette* palette = m_canvas->palette();
        const QRect area = QRect(o, m_floatImage.size()).intersected(result.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uchar* in = m_floatImage.constScanLine(y - o.y());
            uchar* out = result.scanLine(y);
            for (int x = area.left(); x <= area.right(); ++x) {
                const uchar u = in[x - o.x()];
                const QRgb c = palette->color(u);
                const int alpha = qAlpha(c);
                // Fully transparent pixels let the hole show through, and opaque ones below keep
                // their exact index without a palette search.
                if (alpha == 0)
                    continue;
                if (alpha == 255) {
                    out[x] = u;
                    continue;
                }
                const QRgb d = palette->color(out[x]);
                // Any partial alpha counts as an even mix: red 201 over 100 gives 100 + (101 >> 1)
                // = 150. The mix is then matched to a palette index.
                const QColor half(qRed(d) + ((qRed(c) - qRed(d)) >> 1), qGreen(d) + ((qGreen(c) - qGreen(d)) >> 1),
                                  qBlue(d) + ((qBlue(c) - qBlue(d)) >> 1), qAlpha(d) + ((alpha - qAlpha(d)) >> 1));
                out[x] = palette->index(half);
            }
        }
    } else {
        // QPainter blends by alpha and clips at the edges. Its scope ends before setImage(), so
        // nothing is still painting on the result.
        QPainter painter(&result);
        painter.drawImage(o, m_floatImage);
    }
    QImage mask(m_savedMask.size(), m_savedMask.format());
    mask.setColorTable(m_savedMask.colorTable());
    // Whatever the shifted mask does not cover must be 0, as a new QImage has undefined contents.
    // The copy below counts one byte per mask pixel.
    mask.fill(0);
    const QRect area = QRect(o, m_savedMask.size()).intersected(mask.rect());
    for (int y = area.top(); y <= area.bottom() && !area.isEmpty(); ++y)
        std::memcpy(mask.scanLine(y) + area.left(), m_savedMask.constScanLine(y - o.y()) + (area.left() - o.x()),
                    size_t(area.width()));
    // Image and selection are both in place before the signal, so listeners see them moved
    // together.
    layer->setImage(result);
    m_canvas->selection().fromMask(mask);
    emit layerChanged();
}

} // namespace KV
