/*
 * Draws the stroke in the background colour, limited by a remap unless the left button started it.
 */
#include "erasertool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/imagepalette.h"

namespace KV {

void EraserTool::doDraw(const QPoint& point, ImagePainter* painter)
{
    ImagePalette* palette = m_canvas->palette();
    if (!m_leftButton)
        painter->setRemap(palette->foreground(), palette->background());
    painter->setColor(palette->background());
    stamp(point, painter);
    // The canvas reuses its painter, so a remap left set would also limit later drawing.
    painter->clearRemap();
}

} // namespace KV
