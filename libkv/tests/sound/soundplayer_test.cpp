/*
 * Tests KV::SoundPlayer and the sound classes beside it: effects on a fixed number of channels,
 * conversion into sound buffers, sample offsets and music from files. A play call returns the
 * channel it took or -1, and the tests follow that number through pause, resume and stop. The last
 * test drives the MP3 reader directly with streams it cannot open and compares what it writes to
 * SFML's error stream.
 */
#include "support/soundtestdata.h"

#include "kv/sound_editor/sampleoffsetsound.h"
#include "kv/sound_editor/soundbuffer.h"
#include "kv/sound_editor/soundfilereadermp3.h"
#include "kv/sound_editor/soundplayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>

using namespace SoundTest;

// Playback runs on OpenAL Soft's null back-end: positions move only as the tests set them.

TEST(SoundPlayer, WithoutChannelsNothingPlays)
{
    KV::SoundPlayer player(0);
    // Buffers can be made without any channel; only playing them is refused.
    KV::SoundBuffer* buffer = player.createBuffer(sine(1, 8000, 8000));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(player.play(buffer, false, 100), -1);
    EXPECT_EQ(player.play(sine(1, 8000, 100), false, 100), -1);
    EXPECT_EQ(player.play(nullptr, false, 100), -1);
    player.stop(-1);
    EXPECT_FALSE(player.isPlaying(0));
    // The refused play left the buffer with the test, which has to free it. A null pointer is
    // accepted as well.
    KV::SoundPlayer::freeBuffer(buffer);
    KV::SoundPlayer::freeBuffer(nullptr);
}

TEST(SoundPlayer, ChannelsAreTakenInOrderWhileNotStopped)
{
    KV::SoundPlayer player(2);
    // 22050 frames a second times 30 is half a minute, so a channel here becomes free by a stop
    // and not by reaching its end.
    const KV::SoundSample longSound = sine(2, 22050, 22050 * 30);
    EXPECT_EQ(player.play(longSound, true, 50), 0);
    EXPECT_EQ(player.play(longSound, true, 50), 1);
    EXPECT_EQ(player.play(longSound, true, 50), -1);
    // a paused channel is still busy
    player.pause(0);
    EXPECT_TRUE(player.isPlaying(0));
    EXPECT_EQ(player.play(longSound, false, 50), -1);
    // Channel 0 is still paused and so busy; the stop frees channel 1 alone, which is why the next
    // play returns 1.
    player.stop(1);
    EXPECT_FALSE(player.isPlaying(1));
    // the channel's old buffer goes with the new sound (sanitizer-checked)
    EXPECT_EQ(player.play(longSound, false, 50), 1);
    player.resume(0);
    // As a channel number, -1 addresses all channels, here and in the stop below.
    player.setVolume(-1, 10);
    player.stop(-1);
    EXPECT_FALSE(player.isPlaying(0));
    EXPECT_FALSE(player.isPlaying(1));
    // Channels 2 and 7 do not exist in a player of two: asking gives false and stopping has no
    // effect.
    EXPECT_FALSE(player.isPlaying(2));
    player.stop(7);
}

TEST(SoundPlayer, BuffersAreSixteenBit)
{
    KV::SoundPlayer player(1);
    KV::SoundSample eight = ramp(2, 8, 11025, 1000);
    std::unique_ptr<KV::SoundBuffer> converted(player.createBuffer(eight));
    ASSERT_TRUE(converted);
    // Samples are counted per channel: 1000 frames of 2 channels make 2000.
    EXPECT_EQ(converted->getSampleCount(), 2000u);
    EXPECT_EQ(converted->getChannelCount(), 2u);
    EXPECT_EQ(converted->getSampleRate(), 11025u);
    const KV::SoundSample sixteen = ramp(1, 16, 8000, 500);
    std::unique_ptr<KV::SoundBuffer> direct(player.createBuffer(sixteen));
    ASSERT_TRUE(direct);
    // 500 mono frames of 2 bytes are 1000 bytes, and sound that is already 16-bit arrives
    // unchanged.
    EXPECT_EQ(std::memcmp(direct->getSamples(), sixteen.data.constData(), 1000), 0);
    // A rate of 0 gives null instead of a buffer, so the result of createBuffer needs a check
    // before use.
    eight.info.rate = 0;
    EXPECT_EQ(player.createBuffer(eight), nullptr);
}

TEST(SoundPlayer, SampleOffsetsAreReadAndSet)
{
    KV::SoundPlayer player(1);
    std::unique_ptr<KV::SoundBuffer> buffer(player.createBuffer(sine(1, 8000, 80000)));
    // Declared after the buffer it will use, so it is destroyed before it.
    KV::SampleOffsetSound sound;
    EXPECT_EQ(sound.getSampleOffset(), 0);
    sound.setBuffer(*buffer);
    sound.play();
    // Paused rather than stopped: OpenAL keeps a position for a paused source, while an offset
    // given to one that is not started waits for the next play.
    sound.pause();
    sound.setSampleOffset(12345);
    EXPECT_EQ(sound.getSampleOffset(), 12345);
    sound.stop();
}

TEST(SoundPlayer, MusicOpensEveryReadableFormat)
{
    QTemporaryDir dir;
    const QString mp3 = dir.filePath(QStringLiteral("tune.mp3"));
    QFile file(mp3);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(silentMp3(20, true));
    // Closing writes out what QFile still holds, so the player later finds the whole file.
    file.close();
    const QString ogg = dir.filePath(QStringLiteral("tune.ogg"));
    QFile oggFile(ogg);
    ASSERT_TRUE(oggFile.open(QIODevice::WriteOnly));
    oggFile.write(encode("OGG", sine(2, 22050, 22050)));
    oggFile.close();
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile textFile(text);
    ASSERT_TRUE(textFile.open(QIODevice::WriteOnly));
    textFile.write("no sound here");
    textFile.close();

    KV::SoundPlayer player(1);
    EXPECT_TRUE(player.openMusic(ogg));
    // Opened over the OGG without a stop in between; the music started below is the MP3.
    EXPECT_TRUE(player.openMusic(mp3));
    player.setMusicVolume(20);
    player.startMusic();
    EXPECT_TRUE(player.isMusicPlaying());
    player.pauseMusic();
    // Paused music counts as playing, as a paused channel does; only the stop ends it.
    EXPECT_TRUE(player.isMusicPlaying());
    player.stopMusic();
    EXPECT_FALSE(player.isMusicPlaying());
    // A failed open also drops the MP3 opened before: starting the music afterwards plays nothing.
    EXPECT_FALSE(player.openMusic(text));
    player.startMusic();
    EXPECT_FALSE(player.isMusicPlaying());
}

namespace {

// A stream whose reads fail.
struct BrokenStream : sf::InputStream
{
    sf::Int64 read(void*, sf::Int64) override { return -1; }
    sf::Int64 seek(sf::Int64) override { return -1; }
    sf::Int64 tell() override { return -1; }
    sf::Int64 getSize() override { return -1; }
};

} // namespace

// Each step of opening an MP3 that fails says which it was on SFML's error stream.
TEST(SoundPlayer, Mp3FailuresSayTheirStep)
{
    // An MP3 frame header begins with eleven set bits. 0x55 is 01010101, so no frame can start
    // anywhere in these bytes.
    const QByteArray noise(4096, '\x55');
    sf::MemoryInputStream text;
    // The stream reads from noise without copying it, so noise has to outlive it.
    text.open(noise.constData(), std::size_t(noise.size()));
    BrokenStream broken;
    const struct
    {
        const char* engine;
        sf::InputStream* stream;
        const char* message;
    } cases[] = {
        {"no such engine", &text, "Unable to create mpg123 handle: Invalid decoder choice. (code 9)\n"},
        {nullptr, &broken, "Failed to get format information\n"},
        {nullptr, &text, "Failed to get format information\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream said;
        // Redirected before the reader is built, so that messages from its constructor are caught
        // too.
        std::streambuf* saved = sf::err().rdbuf(said.rdbuf());
        sf::priv::SoundFileReaderMp3 reader(c.engine);
        sf::SoundFileReader::Info info;
        const bool opened = reader.open(*c.stream, info);
        // Put back before the checks and before said goes out of scope; otherwise SFML would write
        // into a destroyed buffer.
        sf::err().rdbuf(saved);
        EXPECT_FALSE(opened) << c.message;
        EXPECT_EQ(said.str(), c.message);
    }
}
