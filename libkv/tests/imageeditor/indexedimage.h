#pragma once

#include <QImage>

// Layer images carry no colour table, so QImage::setPixel refuses their indices: tests
// write the bytes.
inline QImage indexedImage(int w, int h, uchar value = 0)
{
    QImage image(w, h, QImage::Format_Indexed8);
    image.fill(value);
    return image;
}

inline void setIndex(QImage& image, int x, int y, uchar value)
{
    image.scanLine(y)[x] = value;
}
