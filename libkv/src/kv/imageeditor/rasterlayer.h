#pragma once

#include "kv/imageeditor/imagelayer.h"

// The pixel layer of a canvas.
class KV_EXPORT RasterLayer : public KV::ImageLayer
{
public:
    // An Indexed8 image is kept as it is, anything else becomes ARGB32.
    RasterLayer(KV::ImageCanvas* canvas, const QImage& image);
    // Zero-filled.
    RasterLayer(KV::ImageCanvas* canvas, QSize size, KV::ImageCanvas::Format format);

    KV::ImageLayer* duplicate() const override;
    void render(QPainter& painter) override;
    void changePalette(KV::RGBA (&oldPalette)[256], KV::RGBA (&newPalette)[256]) override;
    void flip(bool horizontal, bool vertical) override;
    void rotate(float angle, unsigned int fill, KV::ImageResizeFilter filter) override;
    void resize(const QSize& size, QPoint offset, unsigned int fill) override;
    void resize(const QSize& size, KV::ImageResizeFilter filter) override;
    void reformat(KV::ImageCanvas::Format format, KV::ImagePalette* palette) override;
    QRect cropRect() override;
};
