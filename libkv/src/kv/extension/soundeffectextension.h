#pragma once

#include "kv/extension/extension.h"

class QByteArray;

namespace KV {

class SampleInfo;

// An effect of the sound editor's Effects menu, named by extension().
class KV_EXPORT SoundEffectExtension : public Extension
{
public:
    ~SoundEffectExtension() override;

    Type type() const override { return TypeSoundEffect; }

    // Changes the frames in place; info gives their channels, bits, rate and frame count.
    // The editor uses only the bytes left, measured in the shown sample's frame size.
    virtual bool apply(SampleInfo& info, QByteArray& data) = 0;
};

} // namespace KV
