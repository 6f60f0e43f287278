#pragma once

#include "kv/extension/ioextension.h"
#include "kv/core/rgba.h"

class QIODevice;

namespace KV {

// Writes palettes in a format that the core does not know itself.
class KV_EXPORT PaletteWriterExtension : public IOExtension
{
public:
    ~PaletteWriterExtension() override;

    Type type() const override { return TypePaletteWriter; }

    // Writes the 256 entries at colors to device; false on failure.
    virtual bool write(const RGBA* colors, QIODevice* device) = 0;
};

} // namespace KV
