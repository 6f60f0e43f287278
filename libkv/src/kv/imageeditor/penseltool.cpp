#include "penseltool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagepainter.h"

#include <QSlider>

namespace KV {

PenSelTool::PenSelTool(ImageCanvas* canvas)
    : BasePenTool(canvas, false), m_maskPainter(canvas->painter(ImageCanvas::Indexed, &m_monoPalette))
{
    m_maskPainter->setImage(&m_workMask);
}

PenSelTool::~PenSelTool() = default;

void PenSelTool::activated()
{
    m_workMask = m_canvas->selection().mask().copy();
}

void PenSelTool::deactivated()
{
    m_canvas->selection().enableQueries(true);
}

void PenSelTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                              QPoint canvasPoint, QCursor& cursor)
{
    const bool remove = button == Qt::RightButton;
    m_canvas->selection().enableQueries(remove);
    m_maskPainter->setColor(remove ? m_monoPalette.background() : m_monoPalette.foreground());
    BasePenTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
}

void PenSelTool::draw(const QPoint& point)
{
    // The canvas changed size since activation: paint on the current mask.
    if (m_workMask.size() != m_canvas->selection().mask().size())
        m_workMask = m_canvas->selection().mask().copy();
    m_maskPainter->setWidth(m_widthSlider->value());
    stamp(point, m_maskPainter.get());
    m_canvasPos = point;
    m_canvas->selection().fromMask(m_workMask);
    emit layerChanged();
}

} // namespace KV
