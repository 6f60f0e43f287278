/*
 * Repaints chosen palette indices as others under the pen. The remap widget holds the index pairs,
 * which are edited by picking colours and loaded into the painter for each stamp. Keys change the
 * pen width and the current pair, and a palette change refreshes the colours the widget shows.
 */
#include "replacetool.h"

#include "kv/imageeditor/colorpalette.h"
#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imagepainter.h"
#include "kv/imageeditor/paletteremapwidget.h"

#include <QHBoxLayout>
#include <QSlider>

namespace KV {

ReplaceTool::ReplaceTool(ImageCanvas* canvas) : BasePenTool(canvas, true, new QWidget)
{
    auto* layout = new QHBoxLayout(m_widget.get());
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(4);
    m_remapWidget = new PaletteRemapWidget(m_widget.get(), true);
    m_remapWidget->setFixedSize(384, 24);
    layout->addWidget(m_remapWidget);
    layout->addWidget(m_widthSlider);
    // Only a ColorPalette announces changes; with another kind the widget keeps the colours loaded
    // by the call below.
    if (auto* palette = qobject_cast<ColorPalette*>(canvas->palette()))
        connect(palette, &ColorPalette::paletteChanged, this, &ReplaceTool::palChanged);
    palChanged();
}

void ReplaceTool::palChanged()
{
    m_remapWidget->setPalette(m_canvas->palette()->palette());
    m_remapWidget->update();
}

// Plus and minus move the width within 1 to 128, left and right the current pair within 0 to 31.
// At a limit the key changes nothing and false is returned.
bool ReplaceTool::keyPressed(Qt::KeyboardModifiers, int key)
{
    const int width = m_widthSlider->value();
    const unsigned char row = m_remapWidget->currentRow();
    switch (key) {
    case Qt::Key_Plus:
        if (width > 127)
            return false;
        m_widthSlider->setValue(width + 1);
        return true;
    case Qt::Key_Minus:
        if (width < 2)
            return false;
        m_widthSlider->setValue(width - 1);
        return true;
    case Qt::Key_Right:
        if (row > 30)
            return false;
        m_remapWidget->setCurrentRow(row + 1);
        return true;
    case Qt::Key_Left:
        if (row == 0)
            return false;
        m_remapWidget->setCurrentRow(row - 1);
        return true;
    default:
        return false;
    }
}

void ReplaceTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint,
                               QPoint canvasPoint, QCursor& cursor)
{
    // A Shift-click picks an index and changes no pixel.
    m_recordsUndo = !modifiers.testFlag(Qt::ShiftModifier);
    // The flag above is set before this call, so the base class already handles the press with the
    // right value.
    BasePenTool::mousePressed(modifiers, button, widgetPoint, canvasPoint, cursor);
}

// Replaces one side of the current pair and writes the other back unchanged: the right button sets
// the target, the left the source.
bool ReplaceTool::colorClicked(bool rightButton, unsigned char index)
{
    const unsigned char row = m_remapWidget->currentRow();
    if (rightButton)
        m_remapWidget->setRow(row, m_remapWidget->source(row), index);
    else
        m_remapWidget->setRow(row, index, m_remapWidget->target(row));
    m_remapWidget->update();
    return true;
}

void ReplaceTool::doDraw(const QPoint& point, ImagePainter* painter)
{
    if (m_shiftHeld) {
        // The pick reads at the stored m_canvasPos, not at `point`, and the bounds check keeps the
        // painter from reading outside the image.
        if (m_canvas->activeLayer() && m_canvas->activeLayer()->image.rect().contains(m_canvasPos))
            colorClicked(!m_leftButton, painter->color(m_canvasPos));
        return;
    }
    // All pairs are loaded before the stamp. For a pair 10 and 20 the left button maps 10 to 20,
    // any other button 20 to 10.
    for (unsigned char row = 0; row < PaletteRemapWidget::rowCount; ++row) {
        const unsigned char source = m_remapWidget->source(row);
        const unsigned char target = m_remapWidget->target(row);
        if (m_leftButton)
            painter->setRemap(source, target);
        else
            painter->setRemap(target, source);
    }
    stamp(point, painter);
    // The remap belongs to this stamp only; left in place, it would also govern later drawing with
    // the same painter.
    painter->clearRemap();
}

} // namespace KV
