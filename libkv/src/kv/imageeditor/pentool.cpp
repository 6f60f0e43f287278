#include "pentool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/imagepalette.h"

namespace KV {

void PenTool::doDraw(const QPoint& point, ImagePainter* painter)
{
    ImagePalette* palette = m_canvas->palette();
    painter->setColor(m_leftButton ? palette->foreground() : palette->background());
    if (point == m_canvasPos && m_shiftHeld)
        painter->line(m_lineStart, point);
    else
        stamp(point, painter);
    m_lineStart = point;
}

} // namespace KV
