#pragma once

#include "kv/extension/ioextension.h"

class QIODevice;
class QImage;

namespace KV {

// Writes images in a format that the core does not know itself.
class KV_EXPORT ImageWriterExtension : public IOExtension
{
public:
    ~ImageWriterExtension() override;

    Type type() const override { return TypeImageWriter; }

    // Writes image to device; false on failure.
    virtual bool write(const QImage& image, QIODevice* device) = 0;
};

} // namespace KV
