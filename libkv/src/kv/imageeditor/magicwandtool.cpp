#include "magicwandtool.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/imagepalette.h"

#include <QCheckBox>

#include <cstring>
#include <memory>

namespace KV {

MagicWandTool::MagicWandTool(ImageCanvas* canvas) : PickerTool(canvas, new QCheckBox(tr("Contiguous")))
{
    m_contiguousBox = static_cast<QCheckBox*>(widget());
    m_contiguousBox->setChecked(true);
}

void MagicWandTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                                  QPoint canvasPoint, QCursor& cursor)
{
    m_modifiers = modifiers;
    PickerTool::mouseReleased(modifiers, button, widgetPoint, canvasPoint, cursor);
}

void MagicWandTool::pick(ImagePainter* painter)
{
    if (!pressedOnLayer())
        return;
    ImagePalette* palette = m_canvas->palette();
    const bool indexed = m_canvas->format() == ImageCanvas::Indexed;
    const unsigned int value = painter->pixel(m_canvasPos.x(), m_canvasPos.y());
    int marker = -1;
    for (int i = 0; i < 255 && marker < 0; ++i) {
        const QRgb colour = palette->color(static_cast<unsigned char>(i));
        const unsigned int painted = indexed ? unsigned(i) : colour;
        if (painted != value && (colour | value) >= 0x01000000u)
            marker = i;
    }
    if (marker < 0)
        return;
    ImageSelection& selection = m_canvas->selection();
    QImage mask = selection.mask().copy();
    selection.fromRect(QRect(QPoint(), m_canvas->size()));
    const QImage& layer = m_canvas->activeLayer()->image;
    QImage work = layer.copy();
    std::unique_ptr<ImagePainter> fill(m_canvas->painter(m_canvas->format(), palette));
    fill->setImage(&work);
    fill->setColor(static_cast<unsigned char>(marker));
    fill->floodFill(m_canvasPos, m_contiguousBox->isChecked());

    const bool wantChanged = m_button != Qt::RightButton;
    const int depth = indexed ? 1 : 4;
    for (int y = 0; y < mask.height() && y < layer.height(); ++y) {
        const uchar* before = layer.constScanLine(y);
        const uchar* after = static_cast<const QImage&>(work).constScanLine(y);
        uchar* out = mask.scanLine(y);
        for (int x = 0; x < mask.width() && x < layer.width(); ++x) {
            const bool changed = std::memcmp(before + x * depth, after + x * depth, size_t(depth)) != 0;
            const bool holds = changed == wantChanged;
            if (m_modifiers.testFlag(Qt::ShiftModifier)) {
                if (holds)
                    out[x] = 1;
            } else if (m_modifiers.testFlag(Qt::AltModifier)) {
                if (holds)
                    out[x] = 0;
            } else {
                out[x] = holds ? 1 : 0;
            }
        }
    }
    selection.fromMask(mask);
    emit layerChanged();
}

} // namespace KV
