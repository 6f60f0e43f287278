/*
 * Resizes, rotates and crops pictures and reduces them to a 256-colour palette. Rotation and most
 * resizers share one path: workingCopy brings the picture to index bytes or 32-bit words, a loop
 * fills an image from newImageLike, and backToFormat restores the caller's format. resizeImage
 * picks the filter; the EPX and HQ ones enlarge by a whole factor and leave the rest to finish,
 * which calls resizeImage again. Nearest and EPX enlargement move index bytes as they are, while
 * bilinear and HQ mix colours and search the palette for each result. A resize or rotation that
 * cannot be done gives a null image.
 */
#include "imageprocessing.h"

#include "kv/image/hqx.h"
#include "kv/image/palettemapper.h"
#include "kv/image/paletteobject.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace KV {

namespace {

using Word = std::uint32_t;

bool isIndexed(const QImage& image)
{
    return image.format() == QImage::Format_Indexed8;
}

// The formats the pixel loops work on directly; others go through ARGB32 and back.
bool isDirect(const QImage& image)
{
    // Depth 32 takes in RGB32 and premultiplied images as well as ARGB32, so a loop must not
    // assume that the top byte is plain alpha.
    return isIndexed(image) || image.depth() == 32;
}

QImage workingCopy(const QImage& image)
{
    // A direct image is returned as a shared copy, which costs no pixel memory until one side is
    // written to.
    return isDirect(image) ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QImage backToFormat(const QImage& result, QImage::Format format)
{
    // Null passes through, so callers can hand over a failed result without testing it first.
    return result.isNull() || result.format() == format ? result : result.convertToFormat(format);
}

// Results are refused above 2 GiB of pixels: with memory overcommitted an allocation that
// large rarely fails at once, it fails later when the pages are touched.
constexpr std::size_t maxImageBytes = std::size_t(std::numeric_limits<int>::max());

bool allocatable(std::size_t width, std::size_t height, std::size_t bytesPerPixel)
{
    // Dividing the limit avoids the overflow that multiplying the sides could cause, and the tests
    // for 0 must come first because height is a divisor. At 4 bytes a pixel and a height of 30000
    // the widest accepted image is 17895 pixels. bytesPerPixel must not be 0, so newImageLike
    // needs a model of at least 8 bits a pixel.
    return width > 0 && height > 0 && width <= maxImageBytes / bytesPerPixel / height;
}

// A new image of the size and format with the colour table of `like`; null when it cannot
// be held.
QImage newImageLike(const QImage& like, int width, int height)
{
    if (width <= 0 || height <= 0 || !allocatable(std::size_t(width), std::size_t(height), std::size_t(like.depth() / 8)))
        return QImage();
    // The pixels are not initialised here; the caller has to write each one or fill the image.
    QImage image(width, height, like.format());
    if (!image.isNull() && isIndexed(like))
        image.setColorTable(like.colorTable());
    return image;
}

QVector<QRgb> paletteTable(const RGBA* palette, bool keepAlpha)
{
    QVector<QRgb> table(256);
    // The | applies to the second branch alone: with keepAlpha the entry is taken unchanged,
    // without it the alpha becomes 255. The palette must have 256 entries.
    for (int i = 0; i < 256; ++i)
        table[i] = keepAlpha ? palette[i].toArgb() : palette[i].toArgb() | 0xff000000u;
    return table;
}

// The same through PaletteObject::index, which the resizers use.
class PaletteIndexer
{
public:
    explicit PaletteIndexer(RGBA* palette) : m_object(palette) {}
    unsigned char operator()(const RGBA& colour)
    {
        // Neighbouring pixels often have the same colour, so the last answer is kept and a run
        // costs one search. m_valid is needed for the first call, when m_last may equal the colour
        // although no index has been looked up.
        if (!m_valid || colour != m_last) {
            m_last = colour;
            m_index = m_object.index(colour);
            m_valid = true;
        }
        return m_index;
    }

private:
    PaletteObject m_object;
    RGBA m_last;
    unsigned char m_index = 0;
    bool m_valid = false;
};

// Scale3x on one pixel unit.
template <typename Pixel>
QImage resizeImageEPX3(const QImage& image)
{
    const int w = image.width(), h = image.height();
    QImage out = newImageLike(image, 3 * w, 3 * h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        const Pixel* line = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        // Outside the picture there is no line to read; the null pointers make the neighbours
        // there fall back to the centre pixel E.
        const Pixel* above = y > 0 ? reinterpret_cast<const Pixel*>(image.constScanLine(y - 1)) : nullptr;
        const Pixel* below = y + 1 < h ? reinterpret_cast<const Pixel*>(image.constScanLine(y + 1)) : nullptr;
        Pixel* rows[3] = {reinterpret_cast<Pixel*>(out.scanLine(3 * y)), reinterpret_cast<Pixel*>(out.scanLine(3 * y + 1)),
                          reinterpret_cast<Pixel*>(out.scanLine(3 * y + 2))};
        for (int x = 0; x < w; ++x) {
            const Pixel E = line[x];
            const bool hasLeft = x > 0, hasRight = x + 1 < w;
            const Pixel B = above ? above[x] : E, H = below ? below[x] : E;
            const Pixel D = hasLeft ? line[x - 1] : E, F = hasRight ? line[x + 1] : E;
            const Pixel A = above && hasLeft ? above[x - 1] : E, C = above && hasRight ? above[x + 1] : E;
            const Pixel G = below && hasLeft ? below[x - 1] : E, I = below && hasRight ? below[x + 1] : E;
            Pixel e[9] = {E, E, E, E, E, E, E, E, E};
            if (D != F && B != H) {
                e[0] = D == B ? D : E;
                e[1] = (D == B && E != C) || (B == F && E != A) ? B : E;
                e[2] = B == F ? F : E;
                e[3] = (D == B && E != G) || (D == H && E != A) ? D : E;
                e[5] = (B == F && E != I) || (H == F && E != C) ? F : E;
                e[6] = D == H ? D : E;
                e[7] = (D == H && E != I) || (H == F && E != G) ? H : E;
                e[8] = H == F ? F : E;
            }
            for (int r = 0; r < 3; ++r)
                std::copy(e + 3 * r, e + 3 * r + 3, rows[r] + 3 * x);
        }
    }
    return out;
}

// The larger of the two enlargement ratios.
float scaleFactor(const QImage& image, QSize size)
{
    // The image must have sides above 0, which usable has checked by the time the resizers come
    // here. Going from 10 x 10 to 25 x 20 gives 2.5, the larger of 2.5 and 2.
    return std::max(float(size.width()) / float(image.width()), float(size.height()) / float(image.height()));
}

// A source and a target size that a resize can work with: not empty, and a 32-bit image of
// the target size can be held.
bool usable(const QImage& image, QSize size)
{
    return !image.isNull() && size.width() > 0 && size.height() > 0 &&
           allocatable(std::size_t(size.width()), std::size_t(size.height()), 4);
}

// Brings the whole-factor enlargement to the exact size asked for. final should be ResizeNearest
// or ResizeBilinear: an EPX or HQ value would enlarge the picture again and come back here.
QImage finish(const QImage& enlarged, QSize size, RGBA (&palette)[256], ImageResizeFilter final)
{
    if (enlarged.isNull() || enlarged.size() == size)
        return enlarged;
    return resizeImage(enlarged, size, palette, final);
}

template <typename Pixel>
QImage epx(const QImage& image, float f)
{
    // The factor is rounded up to 2, 3 or 4, so that finish normally has to shrink: 2.5 gives 3,
    // and 3.5 gives 4 by two doublings. A ratio of 2 or less, shrinking included, still doubles
    // once; above 4 finish enlarges the remainder.
    if (f > 3.0f)
        return resizeImageEPX2<Pixel>(resizeImageEPX2<Pixel>(image));
    if (f > 2.0f)
        return resizeImageEPX3<Pixel>(image);
    return resizeImageEPX2<Pixel>(image);
}

// The bounding box of the pixels the predicate calls content, or the null rectangle. A line is
// looked at from its ends only as far as its first content pixel on each side.
template <typename Pixel, typename Content>
QRect contentBox(const QImage& image, Content content)
{
    const int width = image.width();
    int x1 = width, y1 = image.height(), x2 = -1, y2 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const Pixel* line = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        int first = 0;
        while (first < width && !content(line[first]))
            ++first;
        // Lines without content are left out here, which is also what lets the search from the
        // right go without a bound: it stops at first at the latest.
        if (first == width)
            continue;
        int last = width - 1;
        while (!content(line[last]))
            --last;
        x1 = std::min(x1, first);
        x2 = std::max(x2, last);
        y1 = std::min(y1, y);
        // Lines are visited from top to bottom, so the latest one with content is the lowest.
        y2 = y;
    }
    // x2 is still -1 when no line had content. The corners are inclusive, so columns 2 to 5 make a
    // width of 4, and a single pixel gives a box of 1 x 1 that is not null.
    return x2 < 0 ? QRect() : QRect(QPoint(x1, y1), QPoint(x2, y2));
}

} // namespace

// Looks each index byte up in the image's own colour table. The image must have one byte a pixel,
// which is not checked here, and it is left unchanged.
QImage convert8To32(QImage& image)
{
    QImage out(image.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const QVector<QRgb> table = image.colorTable();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* in = image.constScanLine(y);
        Word* line = reinterpret_cast<Word*>(out.scanLine(y));
        // Indexes past the colour table read as transparent black.
        for (int x = 0; x < image.width(); ++x)
            line[x] = in[x] < table.size() ? table[in[x]] : 0u;
    }
    return out;
}

// Finds the palette entry with the smallest squared distance, the colour part weighted by the
// pixel's alpha. A pixel of alpha 128 that differs by 10 in red from an opaque entry scores 100 *
// 128 / 255 = 50 plus 127 * 127 = 16129, together 16179. At alpha 0 the colour does not count and
// the alpha difference decides. The palette must have 256 entries.
unsigned char nearestColor(BGRA pixel, const RGBA* palette)
{
    const int a = pixel.alpha;
    unsigned best = std::numeric_limits<unsigned>::max();
    unsigned char bestIndex = 0;
    for (int i = 0; i < 256; ++i) {
        const RGBA& p = palette[i];
        unsigned d = 0;
        if (a != 0) {
            const int r = pixel.red - p.red, g = pixel.green - p.green, b = pixel.blue - p.blue;
            d = unsigned(r * r + g * g + b * b);
            if (a < 255)
                d = d * unsigned(a) / 255u;
        }
        const int da = a - p.alpha;
        d += unsigned(da * da);
        // The strict comparison lets the lowest index win a tie, so duplicate palette entries give
        // a stable result.
        if (d < best) {
            best = d;
            bestIndex = static_cast<unsigned char>(i);
        }
    }
    return bestIndex;
}

void adaptImageToPalette(QImage& image, const RGBA* palette, ColourMemory memory)
{
    bool keepAlpha = image.format() == QImage::Format_ARGB32;
    if (isIndexed(image)) {
        const QVector<QRgb> table = image.colorTable();
        // An indexed image keeps the palette's alpha if its own table has an entry that is not
        // opaque; otherwise the new table is made opaque.
        keepAlpha = std::any_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) < 255; });
    }
    // RGB32 is read as it is, its alpha byte taken as opaque: no copy of the picture.
    const bool opaque = image.format() == QImage::Format_RGB32;
    QImage colours = isIndexed(image) ? convert8To32(image)
                   : opaque || image.format() == QImage::Format_ARGB32 ? image
                                                                       : image.convertToFormat(QImage::Format_ARGB32);
    // The result is built apart from the input, which is replaced at the very end; when there is
    // no memory for it, the caller's image stays as it was.
    QImage out(image.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return;
    out.setColorTable(paletteTable(palette, keepAlpha));
    PaletteMapper map([palette](Word colour) { return nearestColor(BGRA(colour), palette); },
                      memory == ColourMemory::RecentColours ? RecentSlotBits : 0);
    // Or-ed into each word below: RGB32 pixels then reach the search with alpha 255, while other
    // words pass unchanged.
    const Word alpha = opaque ? 0xff000000u : 0u;
    // Taken once: a store through the line could alias the image, so the loop would ask again.
    const int width = colours.width();
    for (int y = 0; y < colours.height(); ++y) {
        const Word* in = reinterpret_cast<const Word*>(colours.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < width; ++x)
            line[x] = map(in[x] | alpha);
    }
    image = out;
}

QRect cropImageRect(const QImage& image, int margin)
{
    if (image.isNull())
        return QRect();
    // Stays null for the formats that no branch below handles, which callers see as a picture
    // without content.
    QRect box;
    if (isIndexed(image)) {
        const QVector<QRgb> table = image.colorTable();
        // What counts as background depends on the table: with a fully transparent entry it is the
        // transparent pixels, otherwise the index of the top left pixel. An index past the table
        // is content in the first case.
        const bool hasClear = std::any_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 0; });
        const uchar background = *image.constScanLine(0);
        box = hasClear ? contentBox<uchar>(image, [&table](uchar i) { return !(i < table.size() && qAlpha(table[i]) == 0); })
                       : contentBox<uchar>(image, [background](uchar i) { return i != background; });
    } else if (image.format() == QImage::Format_ARGB32) {
        box = contentBox<Word>(image, [](Word c) { return qAlpha(c) != 0; });
    } else if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied) {
        const Word background = image.pixel(0, 0);
        box = contentBox<Word>(image, [background](Word c) { return c != background; });
    }
    if (box.isNull() || margin <= 0)
        return box;
    // The margin is cut off at the picture's edges. In a picture 100 wide, a box from 3 to 97 with
    // a margin of 5 becomes 0 to 99.
    return QRect(QPoint(std::max(0, box.left() - margin), std::max(0, box.top() - margin)),
                 QPoint(std::min(image.width() - 1, box.right() + margin),
                        std::min(image.height() - 1, box.bottom() + margin)));
}

// Returns true just when the picture was changed. With no content, or with content reaching to the
// edges, both the image and topLeft are left alone.
bool cropImage(QImage& image, QPoint* topLeft, int margin)
{
    const QRect r = cropImageRect(image, margin);
    if (r.isNull() || r.right() < r.left() || r.bottom() < r.top())
        return false;
    if (r.left() <= 0 && r.top() == 0 && r.right() >= image.width() - 1 && r.bottom() >= image.height() - 1)
        return false;
    // The corner is given in coordinates of the picture before the crop, so a caller can add it to
    // an offset to keep the content in place.
    if (topLeft)
        *topLeft = r.topLeft();
    image = image.copy(r);
    return true;
}

// Turns the point about the origin by an angle in radians. As y grows downwards in an image, a
// positive angle turns clockwise: a quarter turn takes (10, 0) to (0, 10).
int xComp(QPoint p, float angle)
{
    return qRound(p.x() * std::cos(angle) - p.y() * std::sin(angle));
}

// The other half of xComp; both need the same original point, so a caller must not overwrite it
// between the two calls.
int yComp(QPoint p, float angle)
{
    return qRound(p.y() * std::cos(angle) + p.x() * std::sin(angle));
}

QImage rotateImage(QImage image, float angle, unsigned int fill)
{
    const QImage::Format format = image.format();
    const QImage source = workingCopy(image);
    if (source.isNull())
        return QImage();
    const float s = std::sin(angle), c = std::cos(angle);
    const int w = source.width(), h = source.height();
    // The four corners after the turn, in the order (0, 0), (0, h), (w, h), (w, 0). Their extremes
    // give the size of the result: a quarter turn of 40 x 20 spans x from -20 to 0 and y from 0 to
    // 40, so the result is 20 x 40.
    const int xs[4] = {0, int(-h * s), int(w * c - h * s), int(w * c)};
    const int ys[4] = {0, int(h * c), int(h * c + w * s), int(w * s)};
    const int minX = *std::min_element(xs, xs + 4), maxX = *std::max_element(xs, xs + 4);
    const int minY = *std::min_element(ys, ys + 4), maxY = *std::max_element(ys, ys + 4);
    QImage out = newImageLike(source, maxX - minX, maxY - minY);
    if (out.isNull())
        return QImage();
    const bool indexed = isIndexed(source);
    // For an indexed picture, fill is a palette index in the low byte. It is laid down beforehand
    // because the loop skips the pixels outside the source; for other formats fill is a 32-bit
    // colour written in the loop.
    if (indexed)
        out.fill(uint(fill & 0xff));
    for (int y = 0; y < out.height(); ++y) {
        uchar* bytes = out.scanLine(y);
        Word* words = reinterpret_cast<Word*>(bytes);
        const int Y = y + minY;
        for (int x = 0; x < out.width(); ++x) {
            const int X = x + minX;
            // Walks the result and turns each position back into the source, so that no pixel of
            // the result is left out, as could happen when moving source pixels forward. minX and
            // minY have first shifted the position to where the turned corners lie.
            const int sx = int(c * X + s * Y), sy = int(c * Y - s * X);
            const bool inside = sx >= 0 && sx < w && sy >= 0 && sy < h;
            if (indexed) {
                if (inside)
                    bytes[x] = source.constScanLine(sy)[sx];
            } else {
                words[x] = inside ? reinterpret_cast<const Word*>(source.constScanLine(sy))[sx] : Word(fill);
            }
        }
    }
    return backToFormat(out, format);
}

QImage resizeImageNearest(QImage image, QSize size)
{
    if (!usable(image, size))
        return QImage();
    const QImage::Format format = image.format();
    const QImage source = workingCopy(image);
    const int w = source.width(), h = source.height(), W = size.width(), H = size.height();
    QImage out = newImageLike(source, W, H);
    if (out.isNull())
        return QImage();
    // 16.16 steps in 64 bits, so that sources of 32768 pixels and more do not overflow; the
    // rounded-up step can point one past the last pixel on large enlargements, hence the
    // clamp.
    const std::int64_t xStep = (std::int64_t(w) << 16) / W + 1, yStep = (std::int64_t(h) << 16) / H + 1;
    // The source column is the same for every line, so it is worked out once. The + 1 in the step
    // makes up for the truncated division: from 2 pixels to 6 the step is 21846, and column 3
    // reads 65538 >> 16 = 1, where 21845 would still give 0.
    std::vector<int> columns(static_cast<std::size_t>(W));
    for (int x = 0; x < W; ++x)
        columns[std::size_t(x)] = int(std::min<std::int64_t>((x * xStep) >> 16, w - 1));
    const bool indexed = isIndexed(source);
    for (int y = 0; y < H; ++y) {
        const int sy = int(std::min<std::int64_t>((y * yStep) >> 16, h - 1));
        const uchar* in = source.constScanLine(sy);
        uchar* line = out.scanLine(y);
        if (indexed) {
            for (int x = 0; x < W; ++x)
                line[x] = in[columns[std::size_t(x)]];
        } else {
            const Word* inWords = reinterpret_cast<const Word*>(in);
            Word* outWords = reinterpret_cast<Word*>(line);
            for (int x = 0; x < W; ++x)
                outWords[x] = inWords[columns[std::size_t(x)]];
        }
    }
    return backToFormat(out, format);
}

QImage resizeImageBilinear(QImage image, QSize size, RGBA (&palette)[256])
{
    if (!usable(image, size))
        return QImage();
    const QImage::Format format = image.format();
    const QImage source = workingCopy(image);
    const int w = source.width(), h = source.height(), W = size.width(), H = size.height();
    QImage out = newImageLike(source, W, H);
    if (out.isNull())
        return QImage();
    const bool indexed = isIndexed(source);
    // Source pixels per result pixel. From 2 to 4 pixels it is 0.5, so column 1 lies at 0.5 and
    // mixes 0 and 100 to 50. When shrinking to less than half, source pixels between the sampled
    // pairs do not contribute.
    const double sx = double(w) / W, sy = double(h) / H;
    // Indexed pixels get their colour from the palette argument and not from the image's own
    // table, so the two should agree.
    auto colourAt = [&](int x, int y) {
        const uchar* line = source.constScanLine(y);
        return indexed ? palette[line[x]] : RGBA(reinterpret_cast<const Word*>(line)[x]);
    };
    PaletteIndexer indexOf(palette);
    for (int y = 0; y < H; ++y) {
        const double fy = y * sy;
        // On the last line there is nothing below, so the line is mixed with itself; the columns
        // do the same at the right edge.
        const int y0 = int(std::floor(fy)), y1 = y0 + 1 < h ? y0 + 1 : y0;
        const double dy = fy - y0;
        uchar* line = out.scanLine(y);
        for (int x = 0; x < W; ++x) {
            const double fx = x * sx;
            const int x0 = int(std::floor(fx)), x1 = x0 + 1 < w ? x0 + 1 : x0;
            const double dx = fx - x0;
            const RGBA c00 = colourAt(x0, y0), c10 = colourAt(x1, y0), c01 = colourAt(x0, y1), c11 = colourAt(x1, y1);
            // One function for the four channels, chosen by member pointer: first along x on both
            // lines, then along y. The weights add up to 1, so the result stays within 0 to 255,
            // and fractions are dropped at each step.
            auto channel = [&](std::uint8_t RGBA::*field) {
                const int top = int(c00.*field * (1 - dx) + c10.*field * dx);
                const int bottom = int(c01.*field * (1 - dx) + c11.*field * dx);
                return std::uint8_t(int(top * (1 - dy) + bottom * dy));
            };
            const RGBA mixed(channel(&RGBA::red), channel(&RGBA::green), channel(&RGBA::blue), channel(&RGBA::alpha));
            // A mixed colour need not be in the palette, so the index is searched for again.
            if (indexed)
                line[x] = indexOf(mixed);
            else
                reinterpret_cast<Word*>(line)[x] = mixed.toArgb();
        }
    }
    return backToFormat(out, format);
}

QImage resizeImage(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter filter)
{
    switch (filter) {
    case ResizeNearest:
        return resizeImageNearest(image, size);
    case ResizeBilinear:
        return resizeImageBilinear(image, size, palette);
    case ResizeEPXNearest:
        return resizeImageEPX(image, size, palette, ResizeNearest);
    case ResizeEPXBilinear:
        return resizeImageEPX(image, size, palette, ResizeBilinear);
    case ResizeHQNearest:
        return resizeImageHQxX(image, size, palette, ResizeNearest);
    case ResizeHQBilinear:
        return resizeImageHQxX(image, size, palette, ResizeBilinear);
    }
    // Reached by a value that is not one of the enumerators; callers get the same null image as
    // for a failed resize.
    return QImage();
}

template <typename Pixel>
QImage resizeImageEPX2(QImage image)
{
    // The pixel unit must match the image's: 32-bit units take other formats through ARGB32,
    // index bytes only 8-bit images.
    if (image.depth() != int(8 * sizeof(Pixel))) {
        // Index bytes cannot stand for pixels of another depth, so that case gives null. The
        // 32-bit variant converts and calls itself once: the converted image has depth 32 and
        // passes the test above.
        if (sizeof(Pixel) != 4 || image.isNull())
            return QImage();
        return backToFormat(resizeImageEPX2<Pixel>(image.convertToFormat(QImage::Format_ARGB32)), image.format());
    }
    const int w = image.width(), h = image.height();
    QImage out = newImageLike(image, 2 * w, 2 * h);
    if (out.isNull())
        return out;
    for (int y = 0; y < h; ++y) {
        const Pixel* line = reinterpret_cast<const Pixel*>(image.constScanLine(y));
        // At the top and bottom edges the line serves as its own neighbour, so the missing pixel
        // equals E, as it does at the sides.
        const Pixel* above = reinterpret_cast<const Pixel*>(image.constScanLine(y > 0 ? y - 1 : y));
        const Pixel* below = reinterpret_cast<const Pixel*>(image.constScanLine(y + 1 < h ? y + 1 : y));
        Pixel* top = reinterpret_cast<Pixel*>(out.scanLine(2 * y));
        Pixel* bottom = reinterpret_cast<Pixel*>(out.scanLine(2 * y + 1));
        for (int x = 0; x < w; ++x) {
            const Pixel E = line[x], B = above[x], H = below[x];
            const Pixel D = x > 0 ? line[x - 1] : E, F = x + 1 < w ? line[x + 1] : E;
            Pixel e0 = E, e1 = E, e2 = E, e3 = E;
            // A corner of the 2 x 2 block takes the neighbours' value when the two that touch it
            // agree. With B = D = 1 and E = F = H = 0, e0 becomes 1 and the others stay 0. If left
            // equals right or above equals below, E is copied four times.
            if (D != F && B != H) {
                e0 = B == D ? D : E;
                e1 = B == F ? F : E;
                e2 = D == H ? D : E;
                e3 = F == H ? F : E;
            }
            top[2 * x] = e0;
            top[2 * x + 1] = e1;
            bottom[2 * x] = e2;
            bottom[2 * x + 1] = e3;
        }
    }
    return out;
}

// The template's body is in this source file, so other files can link to these two pixel types and
// no others.
template KV_EXPORT QImage resizeImageEPX2<unsigned char>(QImage image);
template KV_EXPORT QImage resizeImageEPX2<unsigned int>(QImage image);

QImage resizeImageEPX(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter final)
{
    if (!usable(image, size))
        return QImage();
    const QImage::Format format = image.format();
    const QImage source = workingCopy(image);
    const float f = scaleFactor(source, size);
    // The enlargement compares raw pixel values: two indexes with the same colour count as
    // different. The palette is not needed until finish mixes colours.
    const QImage enlarged = isIndexed(source) ? epx<unsigned char>(source, f) : epx<unsigned int>(source, f);
    return backToFormat(finish(enlarged, size, palette, final), format);
}

QImage resizeImageHQxX(QImage image, QSize size, RGBA (&palette)[256], ImageResizeFilter final)
{
    if (!usable(image, size))
        return QImage();
    const float f = scaleFactor(image, size);
    const unsigned k = f > 3.0f ? 4 : f > 2.0f ? 3 : 2;
    const std::size_t w = std::size_t(image.width()), h = std::size_t(image.height());
    // Refuse what cannot be held, before anything is allocated.
    if (!allocatable(k * w, k * h, 4))
        return QImage();
    const std::size_t words = k * w * k * h;

    QImage work = image;
    // Makes the conversion use the caller's palette, alpha included. Setting the table detaches
    // work, so image keeps its own table for the result.
    if (isIndexed(work))
        work.setColorTable(paletteTable(palette, true));
    work = work.convertToFormat(QImage::Format_ARGB32);
    // The filters want plain buffers apart from each other. The nothrow form gives null when
    // memory runs out, which is reported below as a null image and not as an exception.
    std::unique_ptr<Word[]> source(new (std::nothrow) Word[w * h]);
    std::unique_ptr<Word[]> target(new (std::nothrow) Word[words]);
    if (work.isNull() || !source || !target)
        return QImage();
    // Copied line by line because the filters expect rows packed without padding.
    for (std::size_t y = 0; y < h; ++y)
        std::memcpy(source.get() + y * w, work.constScanLine(int(y)), w * 4);

    auto filter = k == 4 ? HQ4X_Filter : k == 3 ? HQ3X_Filter : HQ2X_Filter;
    // The last argument is the length of a result line in bytes: 10 pixels enlarged by 3 make 120.
    filter(reinterpret_cast<unsigned char*>(source.get()), reinterpret_cast<unsigned char*>(target.get()),
           unsigned(w), unsigned(h), unsigned(k * w * 4));

    const int W = int(k * w), H = int(k * h);
    QImage enlarged;
    if (isIndexed(image)) {
        enlarged = newImageLike(image, W, H);
        if (enlarged.isNull())
            return QImage();
        // The filters blend, so a result colour may be missing from the palette and is replaced by
        // the index the search returns.
        PaletteIndexer indexOf(palette);
        for (int y = 0; y < H; ++y) {
            const Word* in = target.get() + std::size_t(y) * std::size_t(W);
            uchar* line = enlarged.scanLine(y);
            for (int x = 0; x < W; ++x)
                line[x] = indexOf(RGBA(in[x]));
        }
    } else {
        QImage argb(W, H, QImage::Format_ARGB32);
        if (argb.isNull())
            return QImage();
        for (int y = 0; y < H; ++y)
            std::memcpy(argb.scanLine(y), target.get() + std::size_t(y) * std::size_t(W), std::size_t(W) * 4);
        enlarged = backToFormat(argb, image.format());
    }
    // enlarged already has the format of image here, so finish gets index bytes for an indexed
    // picture and goes on with the same palette.
    return finish(enlarged, size, palette, final);
}

} // namespace KV
