/*
 * Reads and writes FLAC through libFLAC's stream callbacks on a QIODevice. When decoding, the
 * callbacks share a DecoderContext: the stream information sets the format, then each audio frame
 * is checked against it and appended as interleaved bytes, so the metadata has to be processed
 * first. When encoding, the sample bytes are widened to 32 bit integers and handed over in blocks,
 * while an EncoderContext notes failed writes. Stream offsets count from the device position at
 * the start, so a stream need not begin at position 0.
 */
#include "flac.h"
#include "kv/sound_editor/soundcodec.h"

#include <QIODevice>

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace KV {

namespace {

using SoundCodec::MaxBytes;
using SoundCodec::MaxReserve;
// Frames handed to the encoder at a time, which bounds the buffer: in stereo it holds 20000 values
// at most.
const unsigned EncodeFrames = 10000;

struct DecoderContext
{
    QIODevice* device = nullptr;
    qint64 base = 0; // the device position where the stream starts
    SampleInfo info;
    // The stream's own width. info.bits holds the stored one, so a 12 bit stream has 12 here and
    // 16 there.
    unsigned streamBits = 0;
    QByteArray data;
    // Bytes of data that hold decoded samples; data itself may be longer, as it grows ahead.
    qint64 written = 0;
    // Set by the callbacks and tested by soundFromFLAC next to libFLAC's own results.
    bool error = false;
};

struct EncoderContext
{
    QIODevice* device = nullptr;
    qint64 base = 0;
    bool writeFailed = false;
};

struct DecoderDeleter
{
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

struct EncoderDeleter
{
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

// Stored width: the stream's bits rounded up to whole bytes.
unsigned storedBits(unsigned bits)
{
    // 12 becomes 16, 20 becomes 24, and 8 stays 8.
    return (bits + 7) / 8 * 8;
}

// Writes one value in the stored layout: a single byte is unsigned with its middle at 128, wider
// values are signed with the lowest byte first. The shift lifts a narrower sample to the full
// range: a 12 bit value of 5 is shifted by 4 and stored as 80 in 16 bits.
void storeValue(char* out, FLAC__int32 value, unsigned shift, unsigned bytes)
{
    // Shifted as unsigned, which is well defined for negative values too and keeps their bit
    // pattern.
    const quint32 v = quint32(value) << shift;
    if (bytes == 1) {
        out[0] = char(quint8(v + 128));
        return;
    }
    for (unsigned b = 0; b < bytes; ++b)
        out[b] = char(v >> (8 * b));
}

// Moves the device to a stream offset: 1 done, 0 the device cannot seek, -1 it failed.
int seekStream(QIODevice* device, qint64 base, FLAC__uint64 offset)
{
    // Not an error: libFLAC is told that seeking is unsupported and can go on without it.
    if (device->isSequential())
        return 0;
    return device->seek(base + qint64(offset)) ? 1 : -1;
}

// The stream position, as seekStream answers.
int tellStream(QIODevice* device, qint64 base, FLAC__uint64* offset)
{
    if (device->isSequential())
        return 0;
    // Negative when the device stands before the start of the stream, which has no valid offset.
    const qint64 position = device->pos() - base;
    if (position < 0)
        return -1;
    *offset = FLAC__uint64(position);
    return 1;
}

// Turns the 1, 0 and -1 of seekStream and tellStream into the matching libFLAC status, so that the
// four seek and tell callbacks share one rule.
template <typename Status>
Status statusOf(int result, Status failed, Status unsupported, Status done)
{
    return result > 0 ? done : result == 0 ? unsupported : failed;
}

// Reads back what storeValue writes for samples that fill their bytes; soundToFLAC feeds the
// encoder with it.
qint32 loadValue(const uchar* in, unsigned bytes)
{
    switch (bytes) {
    case 1:
        // 0 to 255 becomes -128 to 127, so the middle value 128 gives 0.
        return qint32(in[0]) - 128;
    case 2:
        // Going through 16 bits brings the sign back: the bytes FE FF make 0xFFFE, which is -2.
        return qint16(quint16(in[0] | in[1] << 8));
    case 3:
        // The three bytes are put at the top of the word, so that the shift back down carries the
        // sign along: FF FF FF gives -1.
        return qint32(quint32(in[0]) << 8 | quint32(in[1]) << 16 | quint32(in[2]) << 24) >> 8;
    default:
        return qint32(quint32(in[0]) | quint32(in[1]) << 8 | quint32(in[2]) << 16 | quint32(in[3]) << 24);
    }
}

namespace FLAC {

// libFLAC passes the room in the buffer through bytes and expects the count actually read in
// return. A read of 0 ends the stream, a negative one aborts it.
FLAC__StreamDecoderReadStatus streamRead(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                         size_t* bytes, void* client)
{
    auto* context = static_cast<DecoderContext*>(client);
    const qint64 got = context->device->read(reinterpret_cast<char*>(buffer), qint64(*bytes));
    if (got < 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = size_t(got);
    return got == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                    : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus streamSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
{
    auto* context = static_cast<DecoderContext*>(client);
    return statusOf(seekStream(context->device, context->base, offset), FLAC__STREAM_DECODER_SEEK_STATUS_ERROR,
                    FLAC__STREAM_DECODER_SEEK_STATUS_UNSUPPORTED, FLAC__STREAM_DECODER_SEEK_STATUS_OK);
}

FLAC__StreamDecoderTellStatus streamTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
{
    auto* context = static_cast<DecoderContext*>(client);
    return statusOf(tellStream(context->device, context->base, offset), FLAC__STREAM_DECODER_TELL_STATUS_ERROR,
                    FLAC__STREAM_DECODER_TELL_STATUS_UNSUPPORTED, FLAC__STREAM_DECODER_TELL_STATUS_OK);
}

FLAC__StreamDecoderLengthStatus streamLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* client)
{
    auto* context = static_cast<DecoderContext*>(client);
    // Measured from the start of the stream. For a sequential device size() covers only what is
    // waiting to be read, so no length is given.
    const qint64 size = context->device->size() - context->base;
    if (context->device->isSequential() || size < 0)
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    *length = FLAC__uint64(size);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool streamEof(const FLAC__StreamDecoder*, void* client)
{
    return static_cast<DecoderContext*>(client)->device->atEnd();
}

// Grows the data as frames arrive: the header's total may be 0, short or damaged.
FLAC__StreamDecoderWriteStatus streamWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                           const FLAC__int32* const buffer[], void* client)
{
    auto* context = static_cast<DecoderContext*>(client);
    const unsigned channels = frame->header.channels;
    // The result has a single format, so a frame that differs from the stream information aborts
    // the decoding. This also stops frames that arrive before any stream information, when the
    // channel count is still 0.
    if (channels != context->info.channels || frame->header.bits_per_sample != context->streamBits) {
        context->error = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const unsigned bytes = context->info.bits / 8;
    const unsigned shift = context->info.bits - context->streamBits;
    // A block of 4096 stereo frames in 16 bits adds 16384 bytes. The sum is formed in 64 bits, so
    // the limit is tested before anything is cut to int.
    const qint64 needed = context->written + qint64(frame->header.blocksize) * channels * bytes;
    if (needed > MaxBytes) {
        context->error = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // At least doubling the size keeps reallocations few on long sounds; MaxBytes caps the growth.
    if (needed > context->data.size())
        context->data.resize(int(std::min(MaxBytes, std::max(needed, qint64(context->data.size()) * 2))));
    char* out = context->data.data() + context->written;
    // libFLAC delivers one array per channel, while the sample data is interleaved: first value of
    // each channel, then the second of each.
    for (unsigned i = 0; i < frame->header.blocksize; ++i)
        for (unsigned c = 0; c < channels; ++c, out += bytes)
            storeValue(out, buffer[c][i], shift, bytes);
    context->written = needed;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void streamMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto* context = static_cast<DecoderContext*>(client);
    const FLAC__StreamMetadata_StreamInfo& stream = metadata->data.stream_info;
    context->streamBits = stream.bits_per_sample;
    context->info.channels = quint16(stream.channels);
    context->info.bits = quint16(storedBits(stream.bits_per_sample));
    context->info.rate = stream.sample_rate;
    // The total is capped before it is multiplied, which keeps the product within 64 bits. It only
    // steers the reservation below, and streamWrite grows the data by what really arrives.
    const qint64 announced = qint64(std::min<FLAC__uint64>(stream.total_samples, quint64(MaxBytes)))
                           * stream.channels * (context->info.bits / 8);
    context->data.reserve(int(std::min(MaxReserve, std::min(announced, MaxBytes))));
}

void streamError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    // libFLAC may carry on after reporting an error, so the flag is what makes the whole decoding
    // count as failed.
    static_cast<DecoderContext*>(client)->error = true;
}

FLAC__StreamEncoderWriteStatus streamEncWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                              size_t bytes, uint32_t, uint32_t, void* client)
{
    auto* context = static_cast<EncoderContext*>(client);
    // A partial write counts as a failure too, since the rest of the block would be lost.
    if (context->device->write(reinterpret_cast<const char*>(buffer), qint64(bytes)) != qint64(bytes)) {
        context->writeFailed = true;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// Called once at the end to rewrite the stream information; a device that cannot seek keeps
// the first version, which is valid but without the final totals.
FLAC__StreamEncoderSeekStatus streamEncSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* client)
{
    auto* context = static_cast<EncoderContext*>(client);
    return statusOf(seekStream(context->device, context->base, offset), FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR,
                    FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED, FLAC__STREAM_ENCODER_SEEK_STATUS_OK);
}

FLAC__StreamEncoderTellStatus streamEncTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* client)
{
    auto* context = static_cast<EncoderContext*>(client);
    return statusOf(tellStream(context->device, context->base, offset), FLAC__STREAM_ENCODER_TELL_STATUS_ERROR,
                    FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED, FLAC__STREAM_ENCODER_TELL_STATUS_OK);
}

} // namespace FLAC

} // namespace

SoundSample soundFromFLAC(QIODevice* device)
{
    if (!SoundCodec::openForReading(device))
        return {};
    std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder)
        return {};
    DecoderContext context;
    context.device = device;
    // A sequential device has no position to start from; its offsets are not used.
    context.base = device->isSequential() ? 0 : device->pos();
    if (FLAC__stream_decoder_init_stream(decoder.get(), FLAC::streamRead, FLAC::streamSeek, FLAC::streamTell,
                                         FLAC::streamLength, FLAC::streamEof, FLAC::streamWrite,
                                         FLAC::streamMetadata, FLAC::streamError, &context)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return {};
    // Fetches the format before any audio. Without stream information the channels and bits are
    // still 0, and an empty sample is returned.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder.get()) || context.error
        || context.info.channels == 0 || context.info.bits == 0) {
        FLAC__stream_decoder_finish(decoder.get());
        return {};
    }
    // The decoder stands at the first audio frame: decoding on from here is the whole sound.
    SoundSample sample;
    // Set before the audio is decoded, so a failure further on returns the format without data.
    sample.info = context.info;
    // The decoder also has to stand at the end of the stream; a successful call alone does not
    // count as a complete sound.
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder.get()) && !context.error
                         && FLAC__stream_decoder_get_state(decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
    FLAC__stream_decoder_finish(decoder.get());
    if (!decoded)
        return sample;
    // Cuts off the room that streamWrite made ahead, so that only decoded bytes are left when the
    // frames are counted.
    context.data.resize(int(context.written));
    sample.data = std::move(context.data);
    SoundCodec::countWholeFrames(sample);
    return sample;
}

bool soundToFLAC(const SoundSample& sample, QIODevice* device)
{
    const SampleInfo& info = sample.info;
    if (!SoundCodec::openForWriting(device) || !SoundCodec::encodable(info))
        return false;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder(FLAC__stream_encoder_new());
    if (!encoder)
        return false;
    // The settings have to come before the init call, as libFLAC does not accept them afterwards.
    FLAC__stream_encoder_set_channels(encoder.get(), info.channels);
    FLAC__stream_encoder_set_bits_per_sample(encoder.get(), info.bits);
    FLAC__stream_encoder_set_sample_rate(encoder.get(), info.rate);
    // The highest of libFLAC's presets: it costs encoding time, not quality, since FLAC is
    // lossless.
    FLAC__stream_encoder_set_compression_level(encoder.get(), 8);
    EncoderContext context;
    context.device = device;
    context.base = device->isSequential() ? 0 : device->pos();
    if (FLAC__stream_encoder_init_stream(encoder.get(), FLAC::streamEncWrite, FLAC::streamEncSeek,
                                         FLAC::streamEncTell, nullptr, &context)
        != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return false;

    const unsigned bytes = info.bits / 8;
    const uchar* in = reinterpret_cast<const uchar*>(sample.data.constData());
    // Whole frames the data holds, however many numSamples claims.
    quint64 remaining = std::min<quint64>(info.numSamples, quint64(sample.data.size()) / info.frameSize());
    // Sized for the largest block, which is the whole sound when that is shorter. With no frames
    // the loop is skipped and only finish runs.
    std::vector<FLAC__int32> buffer(size_t(std::min<quint64>(remaining, EncodeFrames)) * info.channels);
    bool processed = true;
    while (remaining > 0 && processed) {
        // 25000 frames go in as 10000, 10000 and 5000. The encoder is given the number of frames,
        // while the buffer holds frames times channels.
        const unsigned frames = unsigned(std::min<quint64>(remaining, EncodeFrames));
        const size_t values = size_t(frames) * info.channels;
        for (size_t i = 0; i < values; ++i, in += bytes)
            buffer[i] = loadValue(in, bytes);
        processed = FLAC__stream_encoder_process_interleaved(encoder.get(), buffer.data(), frames);
        remaining -= frames;
    }
    // Finishing writes the last buffered samples and updates the stream information, so it can
    // fail on its own and is part of the result. It runs here, while the context its callbacks use
    // still exists: the encoder was declared first and outlives it.
    const bool finished = FLAC__stream_encoder_finish(encoder.get());
    return processed && finished && !context.writeFailed;
}

} // namespace KV
