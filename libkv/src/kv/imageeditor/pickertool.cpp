#include "pickertool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/imagepalette.h"

#include <QWidget>

namespace KV {

PickerTool::PickerTool(ImageCanvas* canvas, QWidget* widget) : ImageTool(canvas, widget ? widget : new QWidget)
{
}

void PickerTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor)
{
    m_button = button;
    ImageTool::mouseReleased(modifiers, button, widgetPoint, canvasPoint, cursor);
    ImagePainter* painter = m_canvas->painter();
    if (painter && usableLayer())
        pick(painter);
}

void PickerTool::mouseMoved(Qt::KeyboardModifiers, QPoint, QPoint, QCursor& cursor)
{
    cursor.setShape(Qt::BlankCursor);
}

void PickerTool::renderCursor(QPainter& painter, QPoint point, double zoom)
{
    drawCross(painter, point, zoom);
}

bool PickerTool::pressedOnLayer() const
{
    return m_canvas->activeLayer() && m_canvas->activeLayer()->image.rect().contains(m_canvasPos);
}

void PickerTool::pick(ImagePainter* painter)
{
    if (!pressedOnLayer())
        return;
    const unsigned char index = painter->color(m_canvasPos);
    if (m_button == Qt::LeftButton)
        m_canvas->palette()->setForeground(index);
    else if (m_button == Qt::RightButton)
        m_canvas->palette()->setBackground(index);
}

} // namespace KV
