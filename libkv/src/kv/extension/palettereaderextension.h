#pragma once

#include "kv/extension/ioextension.h"
#include "kv/core/rgba.h"

class QIODevice;

namespace KV {

// Reads palettes of a format that the core does not know itself.
class KV_EXPORT PaletteReaderExtension : public IOExtension
{
public:
    ~PaletteReaderExtension() override;

    Type type() const override { return TypePaletteReader; }

    // Fills colors from device; entries the file does not hold are left as they are.
    virtual bool read(QIODevice* device, RGBA (&colors)[256]) = 0;
};

} // namespace KV
