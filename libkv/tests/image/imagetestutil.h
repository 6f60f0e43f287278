#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>

// Small builders shared by the image tests.
namespace ImageTest {

// A width x height indexed image whose pixels are taken from bytes (row after row); the
// scan-line padding is filled with 0xEE so that leaks of padding show.
QImage indexedImage(int width, int height, const QByteArray& bytes);

// Random indexed pixels below maxValue, in runs and copies like sprite art, with a grey ramp
// colour table.
QImage randomSprite(int width, int height, int maxValue, std::uint32_t seed);

// The pixel rows without padding.
QByteArray pixelBytes(const QImage& image);

QByteArray bytes(std::initializer_list<int> values);

} // namespace ImageTest
