/*
 * Lets SFML play MP3 by adapting its input streams and reader interface to Mp3Decoder.
 * registerMp3Reader adds the reader to the factory; check then probes a stream with a decoder of
 * its own, and open fills in the format that seek and read depend on.
 */
#include "soundfilereadermp3.h"
#include "kv/sound_editor/mp3decoder.h"

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/InputStream.hpp>

#include <mutex>
#include <ostream>

namespace KV {

void registerMp3Reader()
{
    static std::once_flag once;
    // call_once also makes concurrent first calls wait until the registration is done.
    std::call_once(once, [] {
        // SFML registers its readers when the factory is first used: use it once (on nothing,
        // its complaint silenced) so that ours comes after them.
        std::streambuf* saved = sf::err().rdbuf(nullptr);
        delete sf::SoundFileFactory::createReaderFromMemory("", 0);
        sf::err().rdbuf(saved);
        sf::err().clear();
        sf::SoundFileFactory::registerReader<sf::priv::SoundFileReaderMp3>();
    });
}

} // namespace KV

namespace sf {
namespace priv {

namespace {

ssize_t readStream(void* handle, void* buffer, size_t bytes)
{
    return ssize_t(static_cast<InputStream*>(handle)->read(buffer, Int64(bytes)));
}

off_t seekStream(void* handle, off_t offset, int whence)
{
    auto* stream = static_cast<InputStream*>(handle);
    // SFML streams seek only to absolute positions, so the offset and whence are first resolved
    // against the current position and size.
    return off_t(stream->seek(KV::Mp3Decoder::seekTarget(offset, whence, stream->tell(), stream->getSize())));
}

} // namespace

bool SoundFileReaderMp3::check(InputStream& stream)
{
    KV::Mp3Decoder decoder;
    return decoder.open(&stream, readStream, seekStream);
}

SoundFileReaderMp3::SoundFileReaderMp3(const char* engine)
    : m_decoder(new KV::Mp3Decoder(engine))
{
    // A constructor cannot return failure, so a decoder error is only reported here.
    if (*m_decoder->errorText())
        err() << m_decoder->errorText() << std::endl;
}

SoundFileReaderMp3::~SoundFileReaderMp3() = default;

bool SoundFileReaderMp3::open(InputStream& stream, Info& info)
{
    if (!m_decoder->open(&stream, readStream, seekStream)) {
        switch (m_decoder->failure()) {
        case KV::Mp3Decoder::HandleFailed:
            err() << "Unable to create mpg123 handle: " << m_decoder->errorText() << std::endl;
            break;
        case KV::Mp3Decoder::FormatFailed:
            err() << "Failed to get format information" << std::endl;
            break;
        default:
            err() << "Failed to open MP3 sound file: " << m_decoder->errorText() << std::endl;
            break;
        }
        return false;
    }
    const qint64 length = m_decoder->scannedLength();
    m_channels = unsigned(m_decoder->channels());
    // SFML counts values over all channels: 44100 stereo frames are 88200. A length of 0 or less
    // is given as 0.
    info.sampleCount = length > 0 ? Uint64(length) * m_channels : 0;
    info.channelCount = m_channels;
    info.sampleRate = unsigned(m_decoder->rate());
    return true;
}

void SoundFileReaderMp3::seek(Uint64 sampleOffset)
{
    // Before a successful open the channel count is 0, and the seek is skipped rather than
    // dividing by it.
    if (m_channels)
        m_decoder->seekFrame(qint64(sampleOffset / m_channels));
}

Uint64 SoundFileReaderMp3::read(Int16* samples, Uint64 maxCount)
{
    size_t done = 0;
    // The decoder counts bytes and SFML 16-bit values, hence the conversion both ways. The call's
    // result is unused; done alone says how much arrived.
    m_decoder->read(samples, size_t(maxCount) * sizeof(Int16), done);
    return done / sizeof(Int16);
}

void SoundFileReaderMp3::close()
{
    m_decoder->close();
}

} // namespace priv
} // namespace sf
