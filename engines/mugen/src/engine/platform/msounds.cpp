/*
 * Loads a collection of sounds, keyed by group and number, from an SND archive, a text list or a
 * single WAV file. WAV data goes through loadWAV, which asks the sound system first and, if
 * refused, walks the chunks and tries again with a rebuilt image. A sound that cannot be decoded
 * is logged and left out, with the status recording it, while a bad list entry or a failed add
 * gives up the whole collection. The collection owns the buffers added to it and destroys them
 * with itself.
 */
#include "msounds.h"

#include "engine/flow/mgamesystem.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msoundsystem.h"
#include "engine/platform/mtextfile.h"
#include "engine/support/mlogger.h"

#include <QByteArray>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// A subfile offset below this is refused and ends the chain.
constexpr qint64 SndHeaderSize = 512;
// Four 32-bit values: next offset, length, group and number.
constexpr qint64 SubfileHeaderSize = 16;

// Moves the file position on even when the tag differs; a short read counts as a mismatch.
bool readTag(MFile& file, const char* tag)
{
    char bytes[4];
    return file.read(bytes, 4, 1) == 1 && std::memcmp(bytes, tag, 4) == 0;
}

void appendLE32(QByteArray& image, quint32 value)
{
    // Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        image += char(value >> (8 * i) & 0xFF);
}

// Where the chunks of a WAV file lie, and what its format says.
struct WaveChunks
{
    // Points at the chunk's header, while dataPosition points past it at the samples: rebuildImage
    // copies the format header as it is but writes a new one for the data. -1 means not found.
    qint64 fmtPosition = -1;
    quint32 fmtLength = 0;
    qint64 dataPosition = -1;
    quint32 dataLength = 0;
    unsigned frameSize = 0;
    unsigned bits = 0;
};

// Expects the file to stand at the start of the format chunk's body. The checks run in a fixed
// order, so the first one that fails decides the status, and chunks is filled in only when they
// all pass.
int readFormat(MFile& file, quint32 length, WaveChunks& chunks)
{
    quint16 tag = 0;
    quint16 channels = 0;
    quint32 rate = 0;
    quint32 byteRate = 0;
    quint16 align = 0;
    quint16 bits = 0;
    if (!file.readUInt16(tag) || !file.readUInt16(channels) || !file.readUInt32(rate) || !file.readUInt32(byteRate)
        || !file.readUInt16(align) || !file.readUInt16(bits))
        return MSounds::WaveCorrupted;
    if (tag != 1)
        return MSounds::WaveNotPCM;
    if (channels != 1 && channels != 2)
        return MSounds::WaveChannels;
    if (bits != 8 && bits != 16)
        return MSounds::WaveSampleSize;
    if (rate == 0)
        return MSounds::WaveSampleRate;
    quint16 extension = 0;
    // Only the presence of the extension size is tested; its value is not used.
    if (length > 16 && !file.readUInt16(extension))
        return MSounds::WaveCorrupted;
    // Worked out from channels and bits, not from the alignment the file states: 16-bit stereo
    // gives 4 bytes.
    chunks.frameSize = channels * bits / 8u;
    chunks.bits = bits;
    return MSounds::WaveOK;
}

// Walks the chunk headers from offset 12; the status of what was wrong, WaveOK when both
// chunks were found.
int walkChunks(MFile& file, WaveChunks& chunks)
{
    const qint64 size = file.size();
    if (size <= 12 || !file.seek(0, MFile::SeekStart))
        return MSounds::WaveCorrupted;
    quint32 riffLength = 0;
    // The RIFF length is read only to step over it; the walk is bounded by the real file size.
    if (!readTag(file, "RIFF") || !file.readUInt32(riffLength) || !readTag(file, "WAVE"))
        return MSounds::WaveCorrupted;
    for (qint64 position = 12; position < size;) {
        char id[4];
        quint32 length = 0;
        // An unreadable header, such as a few stray bytes at the end, just stops the walk. The
        // chunks found so far then decide the status.
        if (!file.seek(position, MFile::SeekStart) || file.read(id, 4, 1) != 1 || !file.readUInt32(length))
            break;
        const qint64 body = position + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (body + qint64(length) > size || length < 16)
                return MSounds::WaveCorrupted;
            const int status = readFormat(file, length, chunks);
            if (status != MSounds::WaveOK)
                return status;
            chunks.fmtPosition = position;
            chunks.fmtLength = length;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The data chunk must follow a format chunk and lie wholly inside the file.
            if (chunks.fmtPosition < 0 || body + qint64(length) > size)
                return MSounds::WaveCorrupted;
            chunks.dataPosition = body;
            chunks.dataLength = length;
        }
        // Chunks start at even distances, so an odd length is followed by a pad byte: a body at 20
        // with length 5 puts the next header at 26.
        position = body + qint64(length) + (length & 1);
    }
    return chunks.fmtPosition >= 0 && chunks.dataPosition >= 0 ? int(MSounds::WaveOK) : int(MSounds::WaveCorrupted);
}

// A WAV image of the file's format and sample chunks alone, the "fmt " chunk first; a data
// chunk without a whole frame gets one silent frame.
bool rebuildImage(MFile& file, const WaveChunks& chunks, QByteArray& image)
{
    // The extra 8 bytes hold the chunk's id and length, copied along with its contents.
    QByteArray format(int(8 + chunks.fmtLength), Qt::Uninitialized);
    QByteArray data(int(chunks.dataLength), Qt::Uninitialized);
    if (!file.seek(chunks.fmtPosition, MFile::SeekStart) || file.read(format.data(), 1, std::size_t(format.size())) != std::size_t(format.size())
        || !file.seek(chunks.dataPosition, MFile::SeekStart) || file.read(data.data(), 1, std::size_t(data.size())) != std::size_t(data.size()))
        return false;
    // Silence is 128 for 8-bit samples, which are unsigned, and 0 for 16-bit ones. Bytes of a
    // partial frame stay behind the silent one: 2 bytes of 16-bit stereo become 6.
    if (chunks.dataLength < chunks.frameSize)
        data.prepend(QByteArray(int(chunks.frameSize), chunks.bits == 8 ? char(128) : char(0)));
    image = QByteArray("RIFF") + QByteArray(4, 0) + QByteArray("WAVE") + format + QByteArray("data");
    appendLE32(image, quint32(data.size()));
    image += data;
    // Counts everything after the first 8 bytes, so it can be filled in only once the data is
    // appended. A 16-byte format with 4 data bytes makes a 48-byte image and a length of 40.
    const quint32 riffLength = quint32(image.size() - 8);
    for (int i = 0; i < 4; ++i)
        image[4 + i] = char(riffLength >> (8 * i) & 0xFF);
    return true;
}

// One WAV sound of an open file, repaired when its chunks are out of order or its data
// empty; status 0 on success, the reason otherwise (left alone when nothing says why).
KV::SoundBuffer* loadWAV(MFile& file, int& status)
{
    if (KV::SoundBuffer* buffer = MSoundSystem::loadSample(file, ".wav")) {
        status = MSounds::WaveOK;
        return buffer;
    }
    WaveChunks chunks;
    const int found = walkChunks(file, chunks);
    if (found != MSounds::WaveOK) {
        status = found;
        return nullptr;
    }
    QByteArray image;
    if (!rebuildImage(file, chunks, image)) {
        status = MSounds::WaveCorrupted;
        return nullptr;
    }
    // Declared after image, so the bytes it was opened on outlast it.
    MFile rebuilt;
    rebuilt.open(image.data(), std::size_t(image.size()), false);
    KV::SoundBuffer* buffer = MSoundSystem::loadSample(rebuilt, ".wav");
    // The chunks looked right and the rebuilt image was still refused, so there is no more exact
    // reason to give.
    status = buffer ? int(MSounds::WaveOK) : int(MSounds::WaveUnknown);
    return buffer;
}

} // namespace

MSounds::~MSounds()
{
    // Goes through all slots up to the capacity, not the count, and skips those that hold no
    // sound.
    for (unsigned i = 0; i < capacity(); ++i)
        if (KV::SoundBuffer** buffer = itemAt(int(i)))
            MSoundSystem::destroySample(*buffer);
}

MSounds* MSounds::create(unsigned capacity)
{
    auto* sounds = new (std::nothrow) MSounds(capacity);
    if (sounds && !sounds->isValid()) {
        delete sounds;
        return nullptr;
    }
    return sounds;
}

void MSounds::release()
{
    delete this;
}

const char* MSounds::waveStatusText(int status)
{
    // Indexed by the wave status, so the order must follow those values, with WaveUnknown last.
    static const char* const texts[] = {"OK",
                                        "Unsupported sample format (only PCM supported)",
                                        "Corrupted or unrecognized WAV file",
                                        "Unsupported number of channels (only mono or stereo supported)",
                                        "Unsupported sample size (only 8-bit or 16-bit supported)",
                                        "Out of memory",
                                        "I/O error",
                                        "Unsupported sample rate",
                                        "Unknown error"};
    if (status < 0 || status > WaveUnknown)
        return "Unrecognized wave status code (library's fault)";
    return texts[status];
}

// Takes over the buffer in either case: when the add fails it is destroyed here, and the caller
// must not use it again.
bool MSounds::addSound(int group, int number, KV::SoundBuffer* buffer)
{
    if (add(group, number, buffer) >= 0)
        return true;
    MSoundSystem::destroySample(buffer);
    return false;
}

// False only when a decoded sound could not be added, which makes the loaders give up. A missing
// buffer is logged, marks the status and returns true so that loading goes on. The failure text
// must take two integers and a string, in that order.
bool MSounds::keep(int group, int number, KV::SoundBuffer* buffer, const char* failure, int waveStatus,
                   unsigned& status)
{
    if (buffer)
        return addSound(group, number, buffer);
    MLogger::log(5, failure, group, number, waveStatusText(waveStatus));
    status = SoundsLeftOut;
    return true;
}

MSounds* MSounds::fromSND(MFile& file, unsigned& status)
{
    quint32 version = 0;
    quint32 count = 0;
    quint32 first = 0;
    if (!file.seek(12, MFile::SeekStart) || !file.readUInt32(version) || !file.readUInt32(count)
        || !file.readUInt32(first))
        return nullptr;
    MLogger::log(7, "SND version %08X\n", version);
    // Every sound takes a subfile header at least: a count beyond that is no count.
    const qint64 size = file.size();
    // A 1600-byte file claiming a million sounds gets 100 slots.
    const quint32 capacity = quint32(std::min<qint64>(count, std::max<qint64>(0, size / SubfileHeaderSize)));
    MSounds* sounds = create(capacity);
    if (!sounds)
        return nullptr;
    qint64 next = first;
    // The capacity bounds the walk, so a chain that points back to itself still ends.
    for (quint32 i = 0; i < capacity; ++i) {
        quint32 nextOffset = 0;
        quint32 length = 0;
        qint32 group = 0;
        qint32 number = 0;
        if (next < SndHeaderSize || next + SubfileHeaderSize > size || !file.seek(next, MFile::SeekStart)
            || !file.readUInt32(nextOffset) || !file.readUInt32(length) || !file.readSInt32(group)
            || !file.readSInt32(number)) {
            // A subfile chain that leaves the file: the rest is missing.
            status = SoundsLeftOut;
            break;
        }
        // A length running past the end is cut to what is there: in a 1000-byte file, a subfile at
        // 900 claiming 200 bytes gets 84.
        const qint64 available = std::min<qint64>(length, size - (next + SubfileHeaderSize));
        QByteArray block(int(available), Qt::Uninitialized);
        if (file.read(block.data(), 1, std::size_t(available)) != std::size_t(available)) {
            status = SoundsLeftOut;
            break;
        }
        MFile wave;
        wave.open(block.data(), std::size_t(block.size()), false);
        int waveStatus = WaveIOError;
        KV::SoundBuffer* buffer = loadWAV(wave, waveStatus);
        if (!sounds->keep(group, number, buffer, "ERROR loading wave file %d, %d: %s\n", waveStatus, status)) {
            sounds->release();
            return nullptr;
        }
        // Offsets count from the start of the file, not from the current subfile.
        next = nextOffset;
    }
    return sounds;
}

MSounds* MSounds::fromList(MFile& file, const char* folder, unsigned& status)
{
    MTextFile list;
    // The rewind is needed because fromFile has already read the signature.
    if (!file.seek(0, MFile::SeekStart) || !list.load(file, MTextFile::KeepNothing)) {
        status = ListUnreadable;
        return nullptr;
    }
    const unsigned count = list.sectionCount("sound", false);
    if (count == 0) {
        MGameSystem::error("Need at least 1 sound\n");
        return nullptr;
    }
    MSounds* sounds = create(count);
    if (!sounds)
        return nullptr;
    list.setCurrentSection(-1);
    for (int index = 1; list.nextSection("sound"); ++index) {
        int group = -1;
        int number = -1;
        const int read = list.parameterVariadicValue("id", "%i,%i", &group, &number);
        const char* name = list.parameterValue("file");
        // Unlike a sound that fails to decode, a faulty entry discards the whole list. The order
        // of the tests picks the message, and a negative group is accepted while a negative number
        // is not.
        const char* problem = read <= 0                 ? "Sound %i missing id parameter\n"
                              : read < 2 || number < 0 ? "Invalid id for Sound %i\n"
                              : !name                  ? "Sound %i missing file parameter\n"
                                                       : nullptr;
        if (problem) {
            MGameSystem::error(problem, index);
            sounds->release();
            return nullptr;
        }
        QByteArray path(int(std::strlen(name) + (folder ? std::strlen(folder) : 0) + 2), 0);
        MFile::absoluteFileName(path.data(), std::size_t(path.size()), name, folder);
        const int type = MFile::typeFromFileName(path.constData());
        // This stays the reported reason when the file type is not one of the three accepted or
        // the file does not open.
        int waveStatus = WaveIOError;
        KV::SoundBuffer* buffer = nullptr;
        MFile sound;
        if ((type == 3 || type == 11 || type == 14) && sound.open(path.constData(), "rb")) {
            // Only type 3 gets the WAV repair; the other two have a single attempt, and a failure
            // there is reported as WaveCorrupted.
            if (type == 3)
                buffer = loadWAV(sound, waveStatus);
            else if (!(buffer = MSoundSystem::loadSample(sound, type == 11 ? ".ogg" : ".flac")))
                waveStatus = WaveCorrupted;
        }
        if (!sounds->keep(group, number, buffer, "ERROR loading audio file %d, %d: %s\n", waveStatus, status)) {
            sounds->release();
            return nullptr;
        }
    }
    return sounds;
}

MSounds* MSounds::fromFile(MFile& file, const char* folder, unsigned& status)
{
    char signature[12] = {};
    // Compares all 12 bytes, the closing zero included. Anything else, even a file too short for
    // the signature, is read as a text list.
    if (file.seek(0, MFile::SeekStart) && file.read(signature, 12, 1) == 1
        && std::memcmp(signature, "ElecbyteSnd\0", 12) == 0)
        return fromSND(file, status);
    return fromList(file, folder, status);
}

MSounds* MSounds::fromFile(const char* name)
{
    if (!name)
        return nullptr;
    MFile file;
    if (!file.open(name, "rb"))
        return nullptr;
    const int type = MFile::typeFromFileName(name);
    // A lone WAV file becomes a collection of one sound, filed under group 0, number 0.
    if (type == 3) {
        int waveStatus = WaveIOError;
        KV::SoundBuffer* buffer = loadWAV(file, waveStatus);
        if (!buffer) {
            MLogger::log(5, "Error loading wave file <%s>: %s\n", name, waveStatusText(waveStatus));
            return nullptr;
        }
        MSounds* sounds = create(1);
        // A failed addSound has already destroyed the buffer, so it is destroyed below only when
        // no collection could be created.
        if (!sounds || !sounds->addSound(0, 0, buffer)) {
            if (sounds)
                sounds->release();
            else
                MSoundSystem::destroySample(buffer);
            return nullptr;
        }
        return sounds;
    }
    QByteArray folder;
    if (type != 4) {
        folder = name;
        // The separator stays in the folder: data/a.snd gives data/. Without one, cut is -1 and
        // the folder becomes empty.
        const int cut = std::max(folder.lastIndexOf('/'), folder.lastIndexOf('\\'));
        folder.truncate(cut + 1);
    }
    unsigned status = NoError;
    MSounds* sounds = fromFile(file, folder.constData(), status);
    // Called whether or not loading succeeded, since a usable collection may still have sounds
    // left out.
    statusError(status, name);
    return sounds;
}

void MSounds::statusError(unsigned status, const char* name)
{
    // Any other status logs nothing, so a null result with NoError passes silently here.
    if (status == SoundsLeftOut)
        MLogger::log(5, "Ignored error(s) while loading SND file: %s\n", name);
    else if (status == ListUnreadable)
        MLogger::log(5, "Invalid status code %d returned while loading SND file (engine's fault): %s\n", 1, name);
}

} // namespace Engine
