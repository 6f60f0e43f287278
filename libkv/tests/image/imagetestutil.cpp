/*
 * Builds test images from plain bytes or from a seeded generator, and gives their pixel rows back
 * as plain bytes; equal arguments give equal images.
 */
#include "imagetestutil.h"

#include <QVector>

#include <cstring>
#include <random>

namespace ImageTest {

QImage indexedImage(int width, int height, const QByteArray& bytes)
{
    QImage image(width, height, QImage::Format_Indexed8);
    std::memset(image.bits(), 0xEE, size_t(image.sizeInBytes()));
    QVector<QRgb> table;
    for (int i = 0; i < 256; ++i)
        table.append(qRgb(i, 255 - i, (i * 7) & 0xFF));
    image.setColorTable(table);
    // Rows are copied one by one because QImage pads them to four bytes; bytes must hold at least
    // width * height values.
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + y * width, size_t(width));
    return image;
}

QImage randomSprite(int width, int height, int maxValue, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    QByteArray data(width * height, 0);
    int p = 0;
    while (p < data.size()) {
        const int kind = int(rng() % 4);
        const int length = 1 + int(rng() % 40);
        // A copy reaches 1 to min(p, 300) bytes back, so at p = 10 it reads from index 0 to 9; at
        // p up to 2 kind 0 falls through to the background and writes zeros.
        for (int k = 0; k < length && p < data.size(); ++k, ++p) {
            if (kind == 0 && p > 2) // copy from a little back
                data[p] = data[p - 1 - int(rng() % std::min(p, 300)) % p];
            else if (kind == 1) // run
                data[p] = k == 0 ? char(rng() % maxValue) : data[p - 1];
            else if (kind == 2) // noise
                data[p] = char(rng() % maxValue);
            else // background
                data[p] = 0;
        }
    }
    return indexedImage(width, height, data);
}

QByteArray pixelBytes(const QImage& image)
{
    const int rowBytes = image.width() * image.depth() / 8;
    QByteArray out;
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
    return out;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

} // namespace ImageTest
