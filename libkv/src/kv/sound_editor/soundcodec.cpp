/*
 * Shared checks and device handling for the codecs; a device already open in a fitting mode is not
 * opened again.
 */
#include "soundcodec.h"

#include <QIODevice>

namespace KV::SoundCodec {

bool openForReading(QIODevice* device)
{
    return device && (device->isReadable() || device->open(QIODevice::ReadOnly));
}

bool openForWriting(QIODevice* device)
{
    return device && (device->isWritable() || device->open(QIODevice::WriteOnly));
}

bool encodable(const SampleInfo& info)
{
    return info.channels != 0 && (info.bits == 8 || info.bits == 16 || info.bits == 24 || info.bits == 32);
}

void countWholeFrames(SoundSample& sample)
{
    const quint32 frame = sample.info.frameSize();
    // 10 bytes in 4-byte frames count as 2 and are cut to 8; a zero frame size empties the data.
    sample.info.numSamples = frame ? quint32(quint64(sample.data.size()) / frame) : 0;
    sample.data.truncate(int(sample.info.numSamples * frame));
}

} // namespace KV::SoundCodec
