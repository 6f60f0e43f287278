#pragma once

#include "kv/core/bgra.h"
#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

// Whole-image transforms of 8-bit indexed and 32-bit images. Indexed images are filtered in
// colour and mapped back onto their palette, so that they stay indexed; the palette
// arguments serve indexed images only.
namespace KV {

enum ImageResizeFilter {
    ResizeNearest = 0,
    ResizeBilinear = 1,
    ResizeEPXNearest = 2,
    ResizeEPXBilinear = 3,
    ResizeHQNearest = 4,
    ResizeHQBilinear = 5
};

// An ARGB32 image of the indexed image's colours.
KV_EXPORT QImage convert8To32(QImage& image);
// The palette entry nearest to the pixel, colour weighted by its alpha, alpha always.
KV_EXPORT unsigned char nearestColor(BGRA pixel, const RGBA* palette);
// How adaptImageToPalette finds a colour's entry: searched for each run of one colour, or also
// remembered for colours met before. Remembering pays on pictures whose few colours come back
// (a game capture's figures over their backdrop) and costs a little where colours seldom do.
enum class ColourMemory { LastColour, RecentColours };
// Makes the image 8-bit indexed over the palette's 256 colours.
KV_EXPORT void adaptImageToPalette(QImage& image, const RGBA* palette,
                                   ColourMemory memory = ColourMemory::LastColour);

// The bounding box of the non-background pixels grown by the margin, or the null rectangle.
KV_EXPORT QRect cropImageRect(const QImage& image, int margin);
// Cuts the image down to cropImageRect; false when there is nothing to cut. The corner of the
// kept part goes to topLeft when given.
KV_EXPORT bool cropImage(QImage& image, QPoint* topLeft, int margin);

KV_EXPORT int xComp(QPoint p, float angle);
KV_EXPORT int yComp(QPoint p, float angle);
// The image turned by the angle (radians) on a canvas that holds it; uncovered pixels get
// the fill (its low byte for indexed images).
KV_EXPORT QImage rotateImage(QImage image, float angle, unsigned int fill);

// Every resize returns a null image for an empty target size or one it cannot allocate.
KV_EXPORT QImage resizeImageNearest(QImage image, QSize size);
KV_EXPORT QImage resizeImageBilinear(QImage image, QSize size, RGBA (&palette)[256]);
// A null image for an unknown filter.
KV_EXPORT QImage resizeImage(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter filter);
// Enlarges with Scale2x or Scale3x, then resizes to the size with the final filter.
KV_EXPORT QImage resizeImageEPX(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter final);
// Scale2x on index bytes (unsigned char, indexed images) or 32-bit pixels (unsigned int).
template <typename Pixel>
QImage resizeImageEPX2(QImage image);
extern template KV_EXPORT QImage resizeImageEPX2<unsigned char>(QImage image);
extern template KV_EXPORT QImage resizeImageEPX2<unsigned int>(QImage image);
// Enlarges with hq2x, hq3x or hq4x, then resizes to the size with the final filter.
KV_EXPORT QImage resizeImageHQxX(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter final);

} // namespace KV
