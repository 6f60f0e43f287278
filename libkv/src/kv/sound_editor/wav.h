#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

class QDataStream;
class QIODevice;

namespace KV {

struct KV_EXPORT WaveRIFFHeader
{
    char id[4] = {'R', 'I', 'F', 'F'};
    qint32 size = 0;
    char form[4] = {'W', 'A', 'V', 'E'};
};

struct KV_EXPORT WaveFormatHeader
{
    char id[4] = {'f', 'm', 't', ' '};
    quint32 size = 16;
    quint16 format = 1;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bits = 0;
};

struct KV_EXPORT WaveDataHeader
{
    char id[4] = {'d', 'a', 't', 'a'};
    qint32 size = 0;
};

// On a little-endian stream, fields in order, ids as four raw bytes.
KV_EXPORT QDataStream& operator>>(QDataStream& stream, WaveRIFFHeader& header);
KV_EXPORT QDataStream& operator<<(QDataStream& stream, const WaveRIFFHeader& header);
KV_EXPORT QDataStream& operator>>(QDataStream& stream, WaveFormatHeader& header);
KV_EXPORT QDataStream& operator<<(QDataStream& stream, const WaveFormatHeader& header);
KV_EXPORT QDataStream& operator>>(QDataStream& stream, WaveDataHeader& header);
KV_EXPORT QDataStream& operator<<(QDataStream& stream, const WaveDataHeader& header);

// Reads one PCM WAV file from the device's position (opened read-only when it is not
// readable). The empty sample on any failure. The samples are the data chunk's declared
// length; a length of 0 with bytes after it, or one past what the device holds, is stale,
// and the samples then run to the end of the device. Nothing is allocated beyond what the
// device holds. Chunks after the data are no samples, whatever the RIFF size counts.
KV_EXPORT SoundSample soundFromWAV(QIODevice* device);
// The same; dataOffset receives where the sample bytes begin, counted from the device's
// position at the call: they are the device's bytes from there on, as many as data holds.
KV_EXPORT SoundSample soundFromWAV(QIODevice* device, qint64* dataOffset);
// The same for a WAV file held in memory, read as a device over image would be; the
// sample's bytes are the only copy made of it.
KV_EXPORT SoundSample soundFromWAV(const QByteArray& image, qint64* dataOffset);
// Where soundFromWAV(image) finds the samples of a WAV image: dataLength bytes from
// dataOffset, with their information; dataLength 0 when it finds none (not PCM, damaged, or
// an empty data chunk). Nothing is copied.
struct KV_EXPORT WaveLayout
{
    SampleInfo info;
    qint64 dataOffset = 0;
    qint64 dataLength = 0;
};
KV_EXPORT WaveLayout waveLayout(const QByteArray& image);
// Only the header information; every field 0 when the file is not PCM.
KV_EXPORT SampleInfo soundInfoFromWAV(QIODevice* device);
// Writes the sample as a 44-byte-header PCM WAV at the device's position (opened
// write-only when it is not writable). True when every write succeeded.
KV_EXPORT bool soundToWAV(const SoundSample& sample, QIODevice* device);
// The same with chunksAfter (whole chunks, written as given) after the data chunk and its pad
// byte, counted in the RIFF size. Without samples none are written: a data length of 0 with
// bytes after it reads as those bytes.
KV_EXPORT bool soundToWAV(const SoundSample& sample, QIODevice* device, const QByteArray& chunksAfter);
// The byte count soundToWAV writes for dataBytes of samples and afterBytes of chunks after them.
KV_EXPORT int wavImageSize(int dataBytes, int afterBytes);

} // namespace KV
