/*
 * Answers colour and index queries from the palette widget's current palette, and keeps the chosen
 * foreground and background indices itself. A click in the widget is offered to the current tool
 * first and otherwise sets one of the two. The swatches get their colour when an index is set.
 */
#include "colorpalette.h"

#include "kv/image/paletteobject.h"
#include "kv/imageeditor/colorwidget.h"
#include "kv/imageeditor/imagetool.h"
#include "kv/paletteeditor/palettewidget.h"

namespace KV {

ColorPalette::ColorPalette(PaletteWidget* paletteWidget, QObject* parent)
    : ImagePalette(parent), m_foregroundWidget(std::make_unique<ColorWidget>()),
      m_backgroundWidget(std::make_unique<ColorWidget>()), m_paletteWidget(paletteWidget)
{
    connect(paletteWidget, &PaletteWidget::colorClick, this, &ColorPalette::colorClicked);
    connect(paletteWidget, &PaletteWidget::changed, this, &ColorPalette::paletteChanged);
    m_foregroundWidget->setToolTip(tr("Foreground color"));
    m_backgroundWidget->setToolTip(tr("Background color"));
}

ColorPalette::~ColorPalette() = default;

QRgb ColorPalette::color(unsigned char index) const
{
    // An unsigned char cannot run past the 256 entries, so no range check is needed.
    return m_paletteWidget->palette()->table()[index].toArgb();
}

unsigned char ColorPalette::index(QColor colour) const
{
    return m_paletteWidget->palette()->index(
        RGBA(uchar(colour.red()), uchar(colour.green()), uchar(colour.blue()), uchar(colour.alpha())));
}

void ColorPalette::setForeground(unsigned char index)
{
    m_foregroundIndex = index;
    m_foregroundWidget->setColor(color(index));
    // Only adds to the widget's selection; entries selected earlier stay selected. The background
    // setter leaves the selection alone.
    m_paletteWidget->selection[index] = true;
    m_paletteWidget->update();
}

void ColorPalette::setBackground(unsigned char index)
{
    m_backgroundIndex = index;
    m_backgroundWidget->setColor(color(index));
}

const RGBA* ColorPalette::palette() const
{
    return m_paletteWidget->palette()->table();
}

void ColorPalette::toRGBPal(RGBA (&table)[256]) const
{
    m_paletteWidget->palette()->toPalette(table);
}

void ColorPalette::colorClicked(unsigned short index, Qt::MouseButton button)
{
    // Keeps the low eight bits, so the index must be below 256: 258 would become 2.
    const auto entry = static_cast<unsigned char>(index);
    // The tool learns whether it was the right button; returning true ends the click here, and
    // both indices stay as they were.
    if (m_currentTool && m_currentTool->colorClicked(button == Qt::RightButton, entry))
        return;
    if (button == Qt::RightButton)
        setBackground(entry);
    else
        setForeground(entry);
}

} // namespace KV
