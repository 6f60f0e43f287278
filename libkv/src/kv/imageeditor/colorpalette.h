#pragma once

#include "kv/imageeditor/imagepalette.h"

#include <memory>

namespace KV {

class ColorWidget;
class ImageTool;
class PaletteWidget;

// The canvas palette of the sprite editor: colours come from the shared palette widget,
// the foreground and background indices show in two swatches, and palette clicks choose
// them unless the current tool takes the click.
class KV_EXPORT ColorPalette : public ImagePalette
{
    Q_OBJECT
public:
    // The palette widget is not owned and outlives the palette.
    ColorPalette(PaletteWidget* paletteWidget, QObject* parent);
    ~ColorPalette() override;

    unsigned char background() const override { return m_backgroundIndex; }
    unsigned char foreground() const override { return m_foregroundIndex; }
    QRgb color(unsigned char index) const override;
    unsigned char index(QColor colour) const override;
    // Also marks the index selected in the palette widget.
    void setForeground(unsigned char index) override;
    void setBackground(unsigned char index) override;
    const RGBA* palette() const override;
    void toRGBPal(RGBA (&table)[256]) const override;

    ColorWidget* foregroundWidget() const { return m_foregroundWidget.get(); }
    ColorWidget* backgroundWidget() const { return m_backgroundWidget.get(); }
    PaletteWidget* paletteWidget() const { return m_paletteWidget; }
    // Gets first refusal of palette clicks; may be null.
    void setCurrentTool(ImageTool* tool) { m_currentTool = tool; }

public slots:
    void colorClicked(unsigned short index, Qt::MouseButton button);

signals:
    void paletteChanged();

private:
    std::unique_ptr<ColorWidget> m_foregroundWidget;
    std::unique_ptr<ColorWidget> m_backgroundWidget;
    PaletteWidget* m_paletteWidget;
    ImageTool* m_currentTool = nullptr;
    unsigned char m_backgroundIndex = 0;
    unsigned char m_foregroundIndex = 0;
};

} // namespace KV
