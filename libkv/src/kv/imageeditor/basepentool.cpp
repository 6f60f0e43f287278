/*
 * Turns presses and moves into strokes on the active layer. A press records the undo step, notes
 * button and Shift, then draws; later moves draw while the button is down. Both go through draw,
 * which hands the canvas painter to the subclass's doDraw and then stores the point. Subclasses
 * can call stamp there to join that stored point to the new one.
 */
#include "basepentool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagepainter.h"

#include <QPainter>
#include <QSlider>

namespace KV {

namespace {

QSlider* makeSlider()
{
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(1, 128);
    slider->setValue(1);
    slider->setFixedWidth(256);
    return slider;
}

} // namespace

BasePenTool::BasePenTool(ImageCanvas* canvas, bool recordsUndo, QWidget* container)
    : ImageTool(canvas, container), m_widthSlider(makeSlider()), m_recordsUndo(recordsUndo)
{
    // Without a container the slider becomes the tool's own options widget; with one, the
    // container owns it as its Qt parent.
    if (!container)
        m_widget.reset(m_widthSlider);
    else
        m_widthSlider->setParent(container);
}

bool BasePenTool::keyPressed(Qt::KeyboardModifiers, int key)
{
    const int before = m_widthSlider->value();
    if (key == Qt::Key_Plus)
        m_widthSlider->setValue(before + 1);
    else if (key == Qt::Key_Minus)
        m_widthSlider->setValue(before - 1);
    // The slider clamps to 1..128, so plus at 128 or minus at 1 changes nothing and returns false,
    // as does any other key.
    return m_widthSlider->value() != before;
}

void BasePenTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor)
{
    ImageTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
    ImageLayer* layer = usableLayer();
    // The undo step stores the image as it is now, so it has to be recorded before the first draw.
    if (layer && m_recordsUndo)
        m_canvas->changing(layer);
    m_leftButton = button == Qt::LeftButton;
    m_shiftHeld = modifiers.testFlag(Qt::ShiftModifier);
    if (layer)
        draw(canvasPoint);
}

void BasePenTool::mouseMoved(Qt::KeyboardModifiers, QPoint, QPoint canvasPoint, QCursor& cursor)
{
    if (m_pressed && usableLayer())
        draw(canvasPoint);
    cursor.setShape(Qt::BlankCursor);
}

void BasePenTool::draw(const QPoint& point)
{
    ImagePainter* painter = m_canvas->painter();
    if (!painter)
        return;
    painter->setWidth(m_widthSlider->value());
    doDraw(point, painter);
    // Moved on only after doDraw, since stamp uses the old value as the start of its line.
    m_canvasPos = point;
    emit layerChanged();
}

void BasePenTool::doDraw(const QPoint&, ImagePainter*)
{
}

void BasePenTool::stamp(const QPoint& point, ImagePainter* painter) const
{
    if (point == m_canvasPos)
        painter->point(point);
    else
        painter->line(m_canvasPos, point);
}

void BasePenTool::renderCursor(QPainter& painter, QPoint point, double zoom)
{
    // Width 4 at zoom 2 gives s = 10: the white frame spans x-1 to x+8 around the 8 covered
    // pixels, and the black one lies one pixel further out.
    const int s = qRound(m_widthSlider->value() * zoom + 2);
    const int x = point.x();
    const int y = point.y();
    setColor(painter, Qt::white);
    drawPlainRect(painter, QRect(QPoint(x - 1, y - 1), QPoint(x + s - 2, y + s - 2)));
    setColor(painter, Qt::black);
    drawPlainRect(painter, QRect(QPoint(x - 2, y - 2), QPoint(x + s - 1, y + s - 1)));
}

} // namespace KV
