/*
 * Turns an MPEG audio stream on a Qt device into one 16-bit sound. Two callbacks let the decoder
 * pull bytes and seek on the device; the main function then decodes block after block into the
 * growing sample until the decoder has no more.
 */
#include "mp3.h"
#include "kv/sound_editor/mp3decoder.h"
#include "kv/sound_editor/soundcodec.h"

#include <QIODevice>

#include <algorithm>

namespace KV {

namespace {

ssize_t readDevice(void* handle, void* buffer, size_t bytes)
{
    return ssize_t(static_cast<QIODevice*>(handle)->read(static_cast<char*>(buffer), qint64(bytes)));
}

off_t seekDevice(void* handle, off_t offset, int whence)
{
    auto* device = static_cast<QIODevice*>(handle);
    const qint64 target = Mp3Decoder::seekTarget(offset, whence, device->pos(), device->size());
    return !device->isSequential() && target >= 0 && target <= device->size() && device->seek(target) ? off_t(target) : off_t(-1);
}

} // namespace

SoundSample soundFromMP3(QIODevice* device)
{
    if (!SoundCodec::openForReading(device))
        return {};
    Mp3Decoder decoder;
    if (!decoder.open(device, readDevice, seekDevice))
        return {};
    SoundSample sample;
    sample.info.channels = quint16(decoder.channels());
    sample.info.bits = 16;
    sample.info.rate = quint32(decoder.rate());
    const qint64 frames = decoder.scannedLength();
    // The scanned length only sizes the allocation: 44100 stereo frames reserve 44100 * 2 * 2 =
    // 176400 bytes, unless MaxReserve is smaller.
    if (frames > 0)
        sample.data.reserve(int(std::min(SoundCodec::MaxReserve, frames * decoder.channels() * 2)));

    const size_t block = std::max<size_t>(decoder.outputBlockSize(), 4096);
    bool more = true;
    while (more) {
        const int before = sample.data.size();
        if (before + qint64(block) > SoundCodec::MaxBytes)
            return {};
        sample.data.resize(before + int(block));
        size_t done = 0;
        more = decoder.read(sample.data.data() + before, block, done);
        // Trims to what was decoded. The last call may deliver bytes although it returns false, so
        // this comes before the loop test.
        sample.data.resize(before + int(done));
    }
    SoundCodec::countWholeFrames(sample);
    return sample;
}

} // namespace KV
