#pragma once

#include "kv/extension/ioextension.h"

class QIODevice;

namespace KV {

class SoundSample;

// Reads sounds of a format that the core does not know itself.
class KV_EXPORT SoundReaderExtension : public IOExtension
{
public:
    ~SoundReaderExtension() override;

    Type type() const override { return TypeSoundReader; }

    // Fills sample from device; false when the data cannot be read.
    virtual bool read(QIODevice* device, SoundSample& sample) = 0;
};

} // namespace KV
