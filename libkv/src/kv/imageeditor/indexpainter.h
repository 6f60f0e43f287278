#pragma once

#include "kv/imageeditor/imagepainter.h"

// Paints palette indices on an Indexed8 image.
class KV_EXPORT IndexPainter : public KV::ImagePainter
{
public:
    using KV::ImagePainter::ImagePainter;

    void setColor(unsigned char index) override;
    unsigned char color(const QPoint& point) const override;
    bool canDraw(int x, int y) const override;
    unsigned int pixel(int x, int y) const override;
    void setPixel(int x, int y) override;
};
