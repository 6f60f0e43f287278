/*
 * Converts between Ogg Vorbis on a Qt device and interleaved samples in memory. Decoding lets
 * vorbisfile pull the stream through the read, seek and tell callbacks and appends 16-bit values
 * until the stream ends or its layout changes. Encoding runs the other way: the header packets go
 * out first, then chunks of frames enter the analysis buffer as floats and leave it as blocks,
 * packets and finally pages on the device. A last submission of zero frames ends the stream, and
 * the encoder's state is released by its owner's destructor.
 */
#include "ogg.h"
#include "kv/sound_editor/resample.h"
#include "kv/sound_editor/soundcodec.h"

#include <QIODevice>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>

namespace KV {

namespace {

const int ReadChunk = 1 << 16;
const int EncodeFrames = 65536;

// Client data of the vorbisfile callbacks. Offsets seen by vorbisfile count from base, the device
// position where the stream begins: with base 100, its offset 50 is device position 150.
struct Source
{
    QIODevice* device;
    qint64 base;
};

// Writes every page the stream gives; with flush, also the partial page at its end.
bool writePages(QIODevice* device, ogg_stream_state& stream, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        if (device->write(reinterpret_cast<const char*>(page.header), page.header_len) != page.header_len
            || device->write(reinterpret_cast<const char*>(page.body), page.body_len) != page.body_len)
            return false;
    }
    return true;
}

// Owns the encoder's state for one call: every part is cleared on every path.
class VorbisEncoder
{
public:
    VorbisEncoder()
    {
        ogg_stream_init(&stream, std::rand());
        vorbis_info_init(&info);
    }
    ~VorbisEncoder()
    {
        // dsp is set up only once vorbis_analysis_init has succeeded, hence the flag. It refers to
        // info, so it has to be cleared before info is.
        if (analysing)
            vorbis_dsp_clear(&dsp);
        ogg_stream_clear(&stream);
        vorbis_info_clear(&info);
    }
    VorbisEncoder(const VorbisEncoder&) = delete;
    VorbisEncoder& operator=(const VorbisEncoder&) = delete;

    ogg_stream_state stream;
    vorbis_info info;
    vorbis_dsp_state dsp;
    bool analysing = false;
};

namespace OGG {

size_t read(void* buffer, size_t size, size_t count, void* client)
{
    auto* source = static_cast<Source*>(client);
    const qint64 got = source->device->read(static_cast<char*>(buffer), qint64(size * count));
    // A device error of -1 has to become 0; cast to size_t it would be a huge count.
    return got > 0 ? size_t(got) : 0;
}

int seek(void* client, ogg_int64_t offset, int whence)
{
    auto* source = static_cast<Source*>(client);
    QIODevice* device = source->device;
    // Refusing makes vorbisfile treat the stream as unseekable and decode it straight through.
    if (device->isSequential())
        return -1;
    qint64 target = offset;
    if (whence == SEEK_SET)
        target += source->base;
    else if (whence == SEEK_CUR)
        target += device->pos();
    else if (whence == SEEK_END)
        target += device->size();
    return target >= source->base && device->seek(target) ? 0 : -1;
}

long tell(void* client)
{
    auto* source = static_cast<Source*>(client);
    return long(source->device->pos() - source->base);
}

} // namespace OGG

// Analyses every block ready and writes one page per audio packet; false when a write failed.
bool flushBlocks(QIODevice* device, ogg_stream_state& stream, vorbis_dsp_state& dsp)
{
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    bool written = true;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
            ogg_stream_packetin(&stream, &packet);
            // writePages stands first in the condition, so the remaining packets are still drained
            // after a failed write, while the false result sticks.
            written = writePages(device, stream, true) && written;
        }
    }
    vorbis_block_clear(&block);
    return written;
}

bool sameLayout(const SampleInfo& info, const vorbis_info* link)
{
    return link && link->channels == info.channels && link->rate == long(info.rate);
}

} // namespace

SoundSample soundFromOGG(QIODevice* device)
{
    if (!SoundCodec::openForReading(device))
        return {};
    Source source{device, device->isSequential() ? 0 : device->pos()};
    // Without a close callback, ov_clear frees the decoder's state but leaves the device open for
    // its caller. Once opening has succeeded, each way out has to call ov_clear.
    const ov_callbacks callbacks = {OGG::read, OGG::seek, nullptr, OGG::tell};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, callbacks) < 0)
        return {};
    const vorbis_info* info = ov_info(&file, -1);
    SoundSample sample;
    if (!info || info->channels <= 0 || info->channels > 255 || info->rate <= 0) {
        ov_clear(&file);
        return {};
    }
    sample.info.channels = quint16(info->channels);
    sample.info.bits = 16;
    sample.info.rate = quint32(info->rate);
    const qint64 total = ov_pcm_total(&file, -1);
    if (total > 0)
        sample.data.reserve(int(std::min(SoundCodec::MaxReserve, total * info->channels * 2)));

    // Appends as decoded: the announced total can be missing or wrong.
    int bytes = 0;
    int link = 0;
    for (;;) {
        if (bytes + qint64(ReadChunk) > SoundCodec::MaxBytes) {
            ov_clear(&file);
            return {};
        }
        sample.data.resize(bytes + ReadChunk);
        // The arguments ask for little-endian, two-byte, signed values; link receives the index of
        // the logical stream the bytes came from.
        const long got = ov_read(&file, sample.data.data() + bytes, ReadChunk, 0, 2, 1, &link);
        // A later link with another layout is another sound: keep the first one.
        if (got <= 0 || !sameLayout(sample.info, ov_info(&file, link)))
            break;
        bytes += int(got);
    }
    // Cuts off the unused part of the last chunk, including values of a link whose layout
    // differed, as bytes was not advanced for them.
    sample.data.resize(bytes);
    ov_clear(&file);
    SoundCodec::countWholeFrames(sample);
    return sample;
}

bool soundToOGG(const SoundSample& sample, QIODevice* device)
{
    const SampleInfo& info = sample.info;
    if (!SoundCodec::openForWriting(device) || !SoundCodec::encodable(info))
        return false;
    VorbisEncoder encoder;
    if (vorbis_encode_init_vbr(&encoder.info, info.channels, long(info.rate), 0.4f) != 0)
        return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (vorbis_analysis_init(&encoder.dsp, &encoder.info) != 0) {
        vorbis_comment_clear(&comment);
        return false;
    }
    encoder.analysing = true;
    ogg_packet header, commentPacket, codebooks;
    const bool headers = vorbis_analysis_headerout(&encoder.dsp, &comment, &header, &commentPacket, &codebooks) == 0;
    vorbis_comment_clear(&comment);
    if (!headers)
        return false;
    ogg_stream_packetin(&encoder.stream, &header);
    ogg_stream_packetin(&encoder.stream, &commentPacket);
    ogg_stream_packetin(&encoder.stream, &codebooks);
    // Vorbis requires the audio to start on a fresh page, so the headers are flushed even when
    // their last page is only partly filled.
    bool written = writePages(device, encoder.stream, true);

    const unsigned bytes = info.bits / 8;
    const char* in = sample.data.constData();
    // The smaller count wins, so that a numSamples that is too large does not read past the data:
    // 1600 bytes at 4 bytes a frame give 400 frames even if 1000 are announced.
    qint64 remaining = std::min<qint64>(info.numSamples, sample.data.size() / info.frameSize());
    while (remaining > 0 && written) {
        const int frames = int(std::min<qint64>(remaining, EncodeFrames));
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, EncodeFrames);
        if (!buffer)
            return false;
        // Spreads interleaved values over one array per channel. The input pointer moves on by one
        // value each time and carries over into the next chunk.
        for (int f = 0; f < frames; ++f)
            for (unsigned c = 0; c < info.channels; ++c, in += bytes)
                buffer[c][f] = decodeSample(in, info.bits);
        vorbis_analysis_wrote(&encoder.dsp, frames);
        written = flushBlocks(device, encoder.stream, encoder.dsp);
        remaining -= frames;
    }
    // Zero frames tell the encoder that the input has ended, so that the call below can drain the
    // last blocks.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    return flushBlocks(device, encoder.stream, encoder.dsp) && written;
}

} // namespace KV
