/*
 * Converts whole samples between widths, channel counts and rates, and decodes, encodes or scales
 * single stored values. resampleSound checks both layouts, unpacks the data into interleaved
 * floats, folds or repeats channels, runs libsamplerate where the rates differ and packs the
 * floats again. The single-value functions stand apart from that path, except that toFloats uses
 * decodeSample for 24 bits. Stored values are little-endian, 8-bit ones unsigned and wider ones
 * signed.
 */
#include "resample.h"
#include "kv/sound_editor/soundcodec.h"

#include <QtEndian>

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace KV {

namespace {

const double Two31 = 2147483648.0;
using SoundCodec::MaxBytes;

// Truncation toward zero that stays defined for any double (NaN gives 0).
qint64 truncated(double value)
{
    // NaN is the one value unequal to itself; it must leave here, as converting it to an integer
    // is undefined.
    if (!(value == value))
        return 0;
    // Just below 2^63 (about 9.22e18), so the cast to qint64 cannot overflow.
    const double limit = 9.2e18;
    return qint64(std::max(-limit, std::min(limit, value)));
}

qint32 read24(const uchar* p)
{
    // The bytes fill the upper three quarters of the word, so the shift back carries the sign: FF
    // FF FF becomes -256, then -1.
    return qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) >> 8;
}

void write24(uchar* p, qint64 value)
{
    // Only the low 24 bits are kept, so a value out of range wraps; callers that want saturation
    // clamp first.
    p[0] = uchar(value);
    p[1] = uchar(value >> 8);
    p[2] = uchar(value >> 16);
}

// Scaled to 32 bits, rounded and clipped, the upper half kept: 8-bit silence (128) comes out
// as 128, not as the 129 that rounding at 16 bits gives.
qint16 toShort(float value)
{
    const double scaled = double(value) * Two31;
    // Tested before rounding, since 1.0 scales to 2147483648, one more than qint32 holds.
    if (scaled >= Two31 - 1)
        return 32767;
    if (scaled <= -Two31)
        return -32768;
    // 8-bit silence arrives as 128 / 127.5 - 1 = 0.00392, about 8421504 when scaled; divided by
    // 65536 that is 128.5, and the shift drops the half.
    return qint16(qint32(std::lrint(scaled)) >> 16);
}

// Reads without a size check, so the caller limits `values` to what the data holds. The default
// case means 32 bits, as encodable has refused other widths.
std::vector<float> toFloats(const SoundSample& sample, size_t values)
{
    std::vector<float> result(values);
    const uchar* in = reinterpret_cast<const uchar*>(sample.data.constData());
    switch (sample.info.bits) {
    case 8:
        // Maps 0 to -1 and 255 to 1, so silence (128) lands slightly above 0, whereas decodeSample
        // gives exactly 0 for it.
        for (size_t i = 0; i < values; ++i)
            result[i] = float(in[i] / 127.5 - 1.0);
        break;
    case 16: {
        // libsamplerate takes native shorts, so the little-endian bytes are converted into a
        // buffer of their own first.
        std::vector<short> shorts(values);
        for (size_t i = 0; i < values; ++i)
            shorts[i] = qFromLittleEndian<qint16>(in + 2 * i);
        src_short_to_float_array(shorts.data(), result.data(), int(values));
        break;
    }
    case 24:
        for (size_t i = 0; i < values; ++i)
            result[i] = decodeSample(in + 3 * i, 24);
        break;
    default: {
        std::vector<int> ints(values);
        for (size_t i = 0; i < values; ++i)
            ints[i] = qFromLittleEndian<qint32>(in + 4 * i);
        src_int_to_float_array(ints.data(), result.data(), int(values));
        break;
    }
    }
    return result;
}

QByteArray fromFloats(const std::vector<float>& values, unsigned bits)
{
    // The size fits an int because resampleSound has already held the result to MaxBytes.
    QByteArray result(int(values.size() * (bits / 8)), Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(result.data());
    const int count = int(values.size());
    switch (bits) {
    case 8:
        // Inverts the 127.5 scale of toFloats; a resampled peak of 1.2 gives 280 and is cut to
        // 255.
        for (int i = 0; i < count; ++i)
            out[i] = uchar(std::clamp<qint64>(truncated((values[i] + 1.0) * 127.5), 0, 255));
        break;
    case 16:
        for (int i = 0; i < count; ++i)
            qToLittleEndian<qint16>(toShort(values[i]), out + 2 * i);
        break;
    case 24:
        // 1.0 gives 8388608, one past the 24-bit maximum, so even an unresampled full-scale value
        // needs the clamp.
        for (int i = 0; i < count; ++i)
            write24(out + 3 * i, std::clamp<qint64>(truncated(values[i] * 8388608.0), -8388608, 8388607));
        break;
    default: {
        std::vector<int> ints(values.size());
        // No clamp is needed here, as libsamplerate clips while converting.
        src_float_to_int_array(values.data(), ints.data(), count);
        for (int i = 0; i < count; ++i)
            qToLittleEndian<qint32>(ints[i], out + 4 * i);
        break;
    }
    }
    return result;
}

// Frames of `from` channels to frames of `to` channels: target channel c is the mean of the
// source channels c, c + to, c + 2 to... when there are fewer targets, source channel
// c mod from when there are more.
std::vector<float> mapChannels(const std::vector<float>& in, size_t frames, unsigned from,
                               unsigned to)
{
    if (from == to)
        return in;
    std::vector<float> out(frames * to, 0.0f);
    for (size_t f = 0; f < frames; ++f) {
        const float* source = in.data() + f * from;
        float* target = out.data() + f * to;
        if (to < from) {
            // Folding 5 channels to 2 adds sources 0, 2 and 4 to target 0, and 1 and 3 to target
            // 1.
            for (unsigned c = 0; c < from; ++c)
                target[c % to] += source[c];
            // The number of sources added to target c, rounded up: for 5 to 2 it is 6 / 2 = 3 for
            // target 0 and 5 / 2 = 2 for target 1.
            for (unsigned c = 0; c < to; ++c)
                target[c] /= float((from - c + to - 1) / to);
        } else {
            for (unsigned c = 0; c < to; ++c)
                target[c] = source[c % from];
        }
    }
    return out;
}

// Replaces values only on success. The output starts zeroed, so if the converter yields fewer
// frames than asked, the length still holds and the tail is silent.
bool convertRate(std::vector<float>& values, size_t frames, size_t outFrames, unsigned channels,
                 double ratio)
{
    std::vector<float> out(outFrames * channels, 0.0f);
    SRC_DATA job{};
    job.data_in = values.data();
    job.data_out = out.data();
    job.input_frames = long(frames);
    job.output_frames = long(outFrames);
    job.src_ratio = ratio;
    if (src_simple(&job, SRC_SINC_BEST_QUALITY, int(channels)) != 0)
        return false;
    values.swap(out);
    return true;
}

} // namespace

bool resampleSound(SoundSample& sample, SampleInfo target)
{
    const SampleInfo source = sample.info;
    // Must come before the divisions by the source rate and the frame size below.
    if (!SoundCodec::encodable(source) || !SoundCodec::encodable(target) || source.rate == 0
        || target.rate == 0)
        return false;
    const double ratio = double(target.rate) / double(source.rate);
    if (source.rate != target.rate && !src_is_valid_ratio(ratio))
        return false;
    // Only whole frames that the data holds, whatever numSamples claims.
    const size_t frames = std::min<size_t>(source.numSamples, size_t(sample.data.size()) / source.frameSize());
    // A partial last frame is dropped: 1000 frames from 44100 to 48000 Hz give 1088.4, so 1088.
    const double outFramesExact = std::floor(double(frames) * ratio);
    // The wider layout counts, because the floats may have either channel count on the way. At 4
    // bytes a float, at most 536870895 values pass, which also keeps the int counts in fromFloats
    // in range.
    const size_t outValues = size_t(outFramesExact) * std::max(source.channels, target.channels);
    if (outFramesExact > double(std::numeric_limits<quint32>::max())
        || double(outValues) * 4.0 > double(MaxBytes) || double(outValues) * target.bits / 8 > double(MaxBytes))
        return false;
    const size_t outFrames = source.rate == target.rate ? frames : size_t(outFramesExact);

    std::vector<float> values = toFloats(sample, frames * source.channels);
    // Resample the narrower layout: fewer channels cost less to convert.
    const bool mapFirst = target.channels < source.channels;
    if (mapFirst)
        values = mapChannels(values, frames, source.channels, target.channels);
    // The channel count the floats have at this moment, which convertRate needs to tell frames
    // apart.
    const unsigned rateChannels = mapFirst ? target.channels : source.channels;
    if (source.rate != target.rate && !convertRate(values, frames, outFrames, rateChannels, ratio))
        return false;
    // The rate has been converted by now, so the frame count is outFrames, not frames.
    if (!mapFirst)
        values = mapChannels(values, outFrames, source.channels, target.channels);

    // The steps that can return false lie above, which is what leaves a refused sample untouched.
    sample.info.channels = target.channels;
    sample.info.bits = target.bits;
    sample.info.rate = target.rate;
    sample.info.numSamples = quint32(outFrames);
    sample.data = fromFloats(values, target.bits);
    return true;
}

float decodeSample(const void* value, unsigned short bits)
{
    const uchar* p = static_cast<const uchar*>(value);
    switch (bits) {
    case 8:
        return float((int(p[0]) - 128) * 0.0078125);
    case 16:
        return float(qFromLittleEndian<qint16>(p) * (1.0 / 32768.0));
    case 20:
    case 24:
        // With the three bytes at the top, the sign sits in bit 31 and one divisor serves: 00 00
        // 80 gives -1. 20-bit values are read as the same three bytes.
        return float(qint32(quint32(p[0]) << 8 | quint32(p[1]) << 16 | quint32(p[2]) << 24) / Two31);
    case 32:
        return float(qFromLittleEndian<qint32>(p) / Two31);
    default:
        return 0.0f;
    }
}

void encodeSample(float value, void* target, unsigned short bits)
{
    uchar* p = static_cast<uchar*>(target);
    switch (bits) {
    case 8:
        // 0 gives 128 and -1 gives 0; 1.0 would give 256 and wrap to 0, hence the open upper end
        // of the range.
        p[0] = uchar(truncated(double(value) * 128.0 + 128.0));
        break;
    case 16:
        qToLittleEndian<qint16>(qint16(truncated(double(value) * 32768.0)), p);
        break;
    case 20:
    case 24:
        write24(p, truncated(double(value) * Two31) >> 8);
        break;
    case 32:
        qToLittleEndian<quint32>(quint32(truncated(double(value) * Two31)), p);
        break;
    default:
        break;
    }
}

void scaleSample(void* target, const void* source, float factor, unsigned short bits)
{
    // Each case reads its input completely before writing, which lets source and target be the
    // same place.
    const uchar* in = static_cast<const uchar*>(source);
    uchar* out = static_cast<uchar*>(target);
    switch (bits) {
    case 8: {
        // Scaling works on the distance from silence: 228 is 100 above it, doubled is 200, limited
        // to 127 and stored as 255.
        const qint64 c = truncated((int(in[0]) - 128) * double(factor));
        out[0] = c < -128 ? 0 : uchar(std::min<qint64>(c, 127) + 128);
        break;
    }
    case 16:
        qToLittleEndian<qint16>(qint16(std::clamp<qint64>(truncated(qFromLittleEndian<qint16>(in) * double(factor)), -32768, 32767)), out);
        break;
    case 20:
    case 24:
        write24(out, std::clamp<qint64>(truncated(read24(in) * double(factor)), -8388608, 8388607));
        break;
    case 32:
        // The product is held in 64 bits until it is clamped, since a factor above 1 can take it
        // past 32 bits.
        qToLittleEndian<qint32>(qint32(std::clamp<qint64>(truncated(qFromLittleEndian<qint32>(in) * double(factor)),
                                                          std::numeric_limits<qint32>::min(),
                                                          std::numeric_limits<qint32>::max())),
                                out);
        break;
    default:
        break;
    }
}

} // namespace KV
