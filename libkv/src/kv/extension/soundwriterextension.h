#pragma once

#include "kv/extension/ioextension.h"

class QIODevice;

namespace KV {

class SoundSample;

// Writes sounds in a format that the core does not know itself.
class KV_EXPORT SoundWriterExtension : public IOExtension
{
public:
    ~SoundWriterExtension() override;

    Type type() const override { return TypeSoundWriter; }

    // Writes sample to device; false on failure.
    virtual bool write(const SoundSample& sample, QIODevice* device) = 0;
};

} // namespace KV
