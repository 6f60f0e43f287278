#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QVector>

class QIODevice;
class QImage;

namespace KV {

// File-dialog filter strings of image and palette files.
enum ImageExtensionType {
    ImageFilterAll = 0,
    ImageOpenFilters = 1,
    ImageSaveFilters = 2,
    PaletteFilterAll = 3,
    PaletteOpenFilters = 4,
    PaletteSaveFilters = 5,
};

// Reads an image by upper-case format name: "PNG", "BMP", "GIF" (first frame), "PCX", else the
// image-reader extensions. The device must already be readable. True when the image is not
// null afterwards.
KV_EXPORT bool loadImage(QIODevice* device, const char* format, QImage& image);

// Writes an image by upper-case format name: "PNG", "BMP", "GIF" (one frame; true-colour
// images are converted to indexed colours first), "PCX", else the image-writer extensions.
// The device must already be writable.
KV_EXPORT bool saveImage(QIODevice* device, const char* format, const QImage& image);

// The filter string of the type, null for values above PaletteSaveFilters.
KV_EXPORT const char* imageFileExtension(ImageExtensionType type);

// Each colour as an opaque QRgb.
KV_EXPORT void RGBVectorToRgbVector(const QVector<RGB>& from, QVector<unsigned int>& to);

} // namespace KV
