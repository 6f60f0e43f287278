#pragma once

#include "kv/kvglobal.h"

#include <SFML/Audio/SoundFileReader.hpp>

#include <memory>

namespace KV {
class Mp3Decoder;
// Registers SoundFileReaderMp3 with SFML's sound file factory behind SFML's own readers,
// so FLAC, Ogg and WAV are asked first. Runs once; later calls do nothing.
KV_EXPORT void registerMp3Reader();
} // namespace KV

namespace sf {
namespace priv {

// MP3 files for SFML's sound file factory (music streams, sound buffers), over mpg123.
class KV_EXPORT SoundFileReaderMp3 : public SoundFileReader
{
public:
    static bool check(InputStream& stream);

    // `engine` names mpg123's decoder variant; null (what the factory makes) its default.
    explicit SoundFileReaderMp3(const char* engine = nullptr);
    ~SoundFileReaderMp3() override;

    bool open(InputStream& stream, Info& info) override;
    void seek(Uint64 sampleOffset) override;
    Uint64 read(Int16* samples, Uint64 maxCount) override;
    void close();

private:
    std::unique_ptr<KV::Mp3Decoder> m_decoder;
    unsigned m_channels = 0;
};

} // namespace priv
} // namespace sf
