#include "image/imagetestutil.h"

#include "kv/image/gifimage.h"
#include "kv/image/lzwencoder.h"

#include <QImage>

#include <gif_lib.h>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace ImageTest;

namespace {

int appendTo(GifFileType* gif, const GifByteType* data, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// The image data giflib itself writes for the pixels with a global table of `colours`: the
// code size, the sub-blocks and the empty block that ends them.
QByteArray giflibData(const QImage& image, int colours)
{
    QByteArray file;
    int error = 0;
    GifFileType* gif = EGifOpen(&file, appendTo, &error);
    ColorMapObject* map = GifMakeMapObject(colours, nullptr);
    bool ok = gif && map && EGifPutScreenDesc(gif, image.width(), image.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, image.width(), image.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(image.width()));
    for (int y = 0; ok && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            line[size_t(x)] = GifPixelType(image.pixelIndex(x, y));
        ok = EGifPutLine(gif, line.data(), image.width()) == GIF_OK;
    }
    GifFreeMapObject(map);
    EXPECT_TRUE(ok && EGifCloseFile(gif, &error) == GIF_OK);
    // Signature, screen, global table and image descriptor come first; the trailer last.
    const int start = 6 + 7 + 3 * colours + 10;
    return file.mid(start, file.size() - start - 1);
}

QImage flat(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorCount(256);
    image.fill(7);
    return image;
}

// Runs of 1 to `longest` pixels of one colour, read as one sequence so that runs cross rows.
QImage runs(int width, int height, int colours, int longest, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    QImage image = flat(width, height);
    uchar colour = 0;
    int left = 0;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x, --left) {
            if (left == 0) {
                colour = uchar(rng() % uint(colours));
                left = 1 + int(rng() % uint(longest));
            }
            line[x] = colour;
        }
    }
    return image;
}

QImage mono(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.setColorCount(2);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x * 7 + y * 3) % 5 < 2));
    return image;
}

} // namespace

// The compressed pixels are the ones giflib writes: tables that fill up and clear (noise of
// 256 colours), codes that grow long (one colour), runs that cross rows and tables that clear
// within a run, the smallest code size (two colours, also from a 1-bit image) and a single
// pixel.
TEST(LZWEncoder, WritesTheCodesGiflibWrites)
{
    struct Case
    {
        const char* name;
        QImage image;
        int colours;
    };
    const Case cases[] = {
        {"noise", randomSprite(200, 150, 256, 3), 256},
        {"runs of 16", randomSprite(97, 61, 16, 9), 16},
        {"one colour", flat(640, 480), 256},
        {"one colour, longer than its codes", flat(1500, 1500), 256},
        {"short runs", runs(1000, 700, 256, 40, 11), 256},
        {"long runs", runs(1000, 700, 256, 400, 12), 256},
        {"long runs of 4", runs(301, 203, 4, 300, 13), 4},
        {"two colours", randomSprite(33, 20, 2, 5), 2},
        {"1-bit", mono(45, 17), 2},
        {"one pixel", flat(1, 1), 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KV::GIFImage::SubImage frame;
        frame.image = c.image;
        const QByteArray ours = KV::GIFImage::compress(frame, c.colours);
        EXPECT_EQ(ours + QByteArray(1, '\0'), giflibData(c.image, c.colours));
    }
}
