#pragma once

#include "kv/extension/ioextension.h"

class QIODevice;
class QImage;

namespace KV {

// Reads images of a format that the core does not know itself.
class KV_EXPORT ImageReaderExtension : public IOExtension
{
public:
    ~ImageReaderExtension() override;

    Type type() const override { return TypeImageReader; }

    // Fills image from device; false when the data cannot be read.
    virtual bool read(QIODevice* device, QImage& image) = 0;
};

} // namespace KV
