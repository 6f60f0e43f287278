/*
 * Fills from the picked pixel through the canvas painter, with a checkbox choosing between
 * contiguous and not.
 */
#include "floodfilltool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/imagepalette.h"

#include <QCheckBox>

namespace KV {

FloodFillTool::FloodFillTool(ImageCanvas* canvas) : PickerTool(canvas, new QCheckBox(tr("Contiguous")))
{
    m_contiguousBox = static_cast<QCheckBox*>(widget());
    m_contiguousBox->setChecked(true);
}

void FloodFillTool::pick(ImagePainter* painter)
{
    // Recorded before the fill, because the undo step keeps the layer's image as it is at this
    // call.
    m_canvas->changing(m_canvas->activeLayer());
    painter->setColor(m_canvas->palette()->foreground());
    painter->floodFill(m_canvasPos, m_contiguousBox->isChecked());
    emit layerChanged();
}

} // namespace KV
