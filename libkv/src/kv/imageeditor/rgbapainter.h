#pragma once

#include "kv/imageeditor/imagepainter.h"

// Paints palette colours on an ARGB32 image; remapping goes through each pixel's nearest index.
class KV_EXPORT RGBAPainter : public KV::ImagePainter
{
public:
    using KV::ImagePainter::ImagePainter;

    void setColor(unsigned char index) override;
    unsigned char color(const QPoint& point) const override;
    bool canDraw(int x, int y) const override;
    unsigned int pixel(int x, int y) const override;
    void setPixel(int x, int y) override;

private:
    unsigned char nearest(int x, int y) const;
};
