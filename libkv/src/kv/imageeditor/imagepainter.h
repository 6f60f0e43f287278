#pragma once

#include "kv/kvglobal.h"

#include <QImage>
#include <QMap>
#include <QPoint>

namespace KV {

class ImagePalette;
class ImageSelection;

// Stamps points, draws lines, flood-fills and remaps indices on one target image, writing
// only pixels inside both the image and the selection's answer. The palette, the selection
// and the target belong to the caller; a painter without a target is never used.
class KV_EXPORT ImagePainter
{
public:
    ImagePainter(ImagePalette* palette, ImageSelection* selection);
    virtual ~ImagePainter();
    ImagePainter(const ImagePainter&) = delete;
    ImagePainter& operator=(const ImagePainter&) = delete;

    virtual void setColor(unsigned char index) = 0;
    // The palette index at the point.
    virtual unsigned char color(const QPoint& point) const = 0;
    // The width-by-width square whose top-left corner is the point.
    virtual void point(const QPoint& point);
    // Bresenham from a to b, one stamp per step: max(|dx|, |dy|) + 1 stamps.
    virtual void line(const QPoint& a, const QPoint& b);
    // Exact-value fill from the seed, 4-connected when contiguous, else every equal pixel.
    virtual void floodFill(const QPoint& seed, bool contiguous);
    // With a remap table, whether the pixel's index is one of its sources.
    virtual bool canDraw(int x, int y) const = 0;
    virtual unsigned int pixel(int x, int y) const = 0;
    virtual void setPixel(int x, int y) = 0;

    void setWidth(int width) { m_width = width; }
    int width() const { return m_width; }
    void setImage(QImage* image) { m_image = image; }
    QImage* image() const { return m_image; }
    void setRemap(unsigned char source, unsigned char target) { m_remap.insert(source, target); }
    void clearRemap() { m_remap.clear(); }
    unsigned int currentColor() const { return m_currentColor; }

protected:
    // Inside the target and passing the selection.
    bool writable(int x, int y) const;

    QMap<unsigned char, unsigned char> m_remap;
    ImagePalette* m_palette;
    QImage* m_image = nullptr;
    unsigned int m_currentColor = 255;
    ImageSelection* m_selection;
    int m_width = 1;
};

} // namespace KV
