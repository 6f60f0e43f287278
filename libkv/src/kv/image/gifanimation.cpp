/*
 * Turns a list of anchored frames into one GIF. saveGIF first measures a canvas that holds all
 * frames with their anchors on one point, then builds the subimages, and last maps those still in
 * true colour onto a palette. If no frame is indexed, one quantizer sees them all and index 0 is
 * kept for transparency; otherwise colours come from the frames' own tables or a quantizer per
 * frame. The mapping has to wait for the end, because the shared palette is complete only after
 * the last frame.
 */
#include "gifanimation.h"

#include "kv/image/colorquantizer.h"
#include "kv/image/gifimage.h"
#include "kv/image/imageprocessing.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

namespace KV {

namespace {

// The quantizer's colours behind a transparent index 0.
void quantizedTable(ColorQuantizer& quantizer, RGBA (&table)[256])
{
    std::fill(std::begin(table), std::end(table), RGBA(0, 0, 0, 255));
    quantizer.getColorTable(table);
    // Moves entries 0 to 254 up by one and drops the last, which is unused as the quantizers here
    // are limited to 255 colours. Copying backwards is needed because the ranges overlap. Index 0
    // keeps the RGB of the first colour, so index 1 is its opaque twin.
    std::copy_backward(table, table + 255, table + 256);
    table[0].alpha = 0;
}

QVector<RGB> rgbOf(const RGBA* table, int count)
{
    QVector<RGB> colours;
    colours.reserve(count);
    for (int i = 0; i < count; ++i)
        colours.append(table[i].toRGB());
    return colours;
}

QVector<RGB> rgbOf(const QVector<QRgb>& table)
{
    QVector<RGB> colours;
    colours.reserve(table.size());
    for (QRgb c : table)
        colours.append(RGB(quint8(qRed(c)), quint8(qGreen(c)), quint8(qBlue(c))));
    return colours;
}

// Gives the index of the first fully transparent entry, or -1 if there is none.
qint16 firstTransparent(const QVector<QRgb>& table)
{
    const auto it = std::find_if(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 0; });
    return it == table.end() ? qint16(-1) : qint16(it - table.begin());
}

// An image that is not indexed gets colours of its own.
void quantizeAlone(QImage& image)
{
    if (image.format() == QImage::Format_Indexed8)
        return;
    // 255 colours leave one of the 256 indexes for transparency.
    ColorQuantizer quantizer(255, 8);
    quantizer.processImage(image);
    RGBA table[256];
    quantizedTable(quantizer, table);
    adaptGIFImageToPalette(image, table);
}

// Maps a still true-colour frame onto the GIF's palette (or its own) made opaque.
void mapOntoPalette(GIFImage::SubImage& frame, const QVector<RGB>& palette)
{
    RGBA table[256];
    std::fill(std::begin(table), std::end(table), RGBA(0, 0, 0, 255));
    const QVector<RGB>& colours = palette.isEmpty() ? frame.palette : palette;
    for (int i = 0; i < std::min(colours.size(), 256); ++i)
        table[i] = RGBA(colours[i]);
    adaptGIFImageToPalette(frame.image, table);
}

} // namespace

void adaptGIFImageToPalette(QImage& image, const RGBA* palette)
{
    QImage mapped = image;
    adaptImageToPalette(mapped, palette);
    // An image that was indexed before keeps the indexes from the mapping, and without an indexed
    // result there are no index bytes to correct.
    if (image.format() == QImage::Format_Indexed8 || mapped.format() != QImage::Format_Indexed8)
        return void(image = mapped);
    // Index 0 is the transparent colour: opaque pixels (all of them in an RGB32 image) never
    // land on it.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        uchar* to = mapped.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            // GIF pixels are either transparent or opaque, so alpha is split at half: 127 becomes
            // index 0, 128 stays opaque. Moving opaque pixels from 0 to 1 keeps their colour with
            // a table from quantizedTable, whose first two entries share their RGB.
            if (qAlpha(from[x]) < 128)
                to[x] = 0;
            else if (to[x] == 0)
                to[x] = 1;
        }
    }
    image = mapped;
}

bool saveGIF(QIODevice* device, const QVector<AnimImageFrame>& frames, float scale, float speed,
             bool globalPalette, bool loop)
{
    if (!device || frames.isEmpty())
        return false;
    // Largest extents on each side of the common anchor. A 40 by 50 frame anchored at (10, 40) and
    // a 30 by 30 one at (20, 15) give ax 20, ay 40, right 30 and bottom 15, a canvas of 50 by 55.
    qint16 ax = 0, ay = 0, right = 0, bottom = 0;
    bool trueColour = true;
    for (const AnimImageFrame& f : frames) {
        if (f.image.isNull())
            continue;
        ax = std::max(ax, qint16(f.anchor.x()));
        ay = std::max(ay, qint16(f.anchor.y()));
        right = std::max(right, qint16(f.image.width() - f.anchor.x()));
        bottom = std::max(bottom, qint16(f.image.height() - f.anchor.y()));
        // A single indexed frame turns the shared quantizer off for the whole animation.
        trueColour = trueColour && f.image.format() != QImage::Format_Indexed8;
    }
    // Written as a negation so that NaN is replaced as well as zero and negative scales.
    if (!(scale > 0))
        scale = 1;

    GIFImage gif;
    gif.loop = loop ? 1 : 0;
    gif.width = quint16(std::trunc((ax + right) * scale));
    gif.height = quint16(std::trunc((ay + bottom) * scale));
    ColorQuantizer shared(255, 8);
    bool first = true;
    qint16 sharedTransparent = -1;
    for (const AnimImageFrame& f : frames) {
        if (f.image.isNull())
            continue;
        GIFImage::SubImage sub;
        sub.image = f.image;
        if (trueColour) {
            // Quantized before scaling, so the palette is weighted by the source pixels.
            shared.processImage(sub.image);
            sub.transparent = 0;
        } else if (first || !globalPalette) {
            quantizeAlone(sub.image);
            const QVector<QRgb> table = sub.image.colorTable();
            (globalPalette ? gif.palette : sub.palette) = rgbOf(table);
            sub.transparent = firstTransparent(table);
            sharedTransparent = sub.transparent;
        } else {
            // Later frames use the global palette taken from the first one, and so its transparent
            // index too.
            sub.transparent = sharedTransparent;
        }
        if (scale != 1)
            sub.image = resizeImageNearest(sub.image, QSize(qRound(sub.image.width() * scale),
                                                            qRound(sub.image.height() * scale)));
        // Converts ticks of 1/60 second to the GIF unit of 1/100 second: 6 ticks give 10 at speed
        // 1 and 5 at speed 2.
        sub.delay = f.ticks * (100 / speed) / 60;
        // Shifts the frame so that its anchor meets the common one: with ax 20 and an anchor at x
        // = 10, the frame starts at 10 before scaling.
        sub.left = qint16(std::trunc((ax - f.anchor.x()) * scale));
        sub.top = qint16(std::trunc((ay - f.anchor.y()) * scale));
        gif.frames.append(sub);
        first = false;
    }
    // The shared palette is made once every frame was seen, even when the last one was empty.
    if (trueColour && !gif.frames.isEmpty()) {
        RGBA table[256];
        quantizedTable(shared, table);
        gif.palette = rgbOf(table, 256);
    }
    for (GIFImage::SubImage& sub : gif.frames)
        if (sub.image.format() != QImage::Format_Indexed8)
            mapOntoPalette(sub, gif.palette);
    return gif.save(device);
}

} // namespace KV
