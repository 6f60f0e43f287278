// The emulator's mixer and sound sets: items and volumes, music settings, SND files, text
// sound lists and repaired WAV files, over made sounds and every SND of the fixtures.
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/background/mbgm.h"
#include "engine/platform/mfile.h"
#include "engine/platform/msounds.h"
#include "engine/platform/msoundsystem.h"
#include "engine/support/merrorclipboard.h"
#include "engine/support/mlogger.h"

#include "support/gamefolder.h"
#include "support/kvtest.h"
#include "support/soundtestdata.h"

#include "kv/sound_editor/soundsample.h"
#include "kv/sound_editor/wav.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using Engine::MFile;
using Engine::MSounds;
using Engine::MSoundSystem;

// Frees a set through its own release() instead of delete. A unique_ptr skips its deleter when it
// holds null, so a failed load can be wrapped in Sounds without a check.
struct SoundsDeleter
{
    void operator()(MSounds* sounds) const { sounds->release(); }
};
using Sounds = std::unique_ptr<MSounds, SoundsDeleter>;

// Writes into a buffer in memory. A failed write marks the test as failed but does not stop it, so
// the caller still gets whatever bytes were written.
QByteArray wavBytes(const KV::SoundSample& sample)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!KV::soundToWAV(sample, &buffer))
        ADD_FAILURE() << "cannot write the WAV";
    return buffer.data();
}

// Stores the value low byte first over four bytes that must already be there; nothing is appended.
// 22050 is 0x5622 and is stored as 22 56 00 00.
void putLE32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i) & 0xFF);
}

// The size field holds the length of the body alone, and an odd body gets a zero byte behind it
// that the size does not count. "INFOabc" has 7 bytes: the field says 7 and the chunk takes 4 + 4
// + 7 + 1 = 16 bytes.
QByteArray chunk(const char* id, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    bytes += QByteArray(4, 0);
    putLE32(bytes, 4, quint32(body.size()));
    bytes += body;
    if (body.size() % 2)
        bytes += char(0);
    return bytes;
}

// "fmt " of PCM with the tag, channels and bits given.
QByteArray format(quint16 tag, quint16 channels, quint16 bits)
{
    // The 16-bit fields get their low byte only and keep zero above it, so tag, channels and bits
    // must stay below 256.
    QByteArray body(16, 0);
    body[0] = char(tag);
    body[2] = char(channels);
    putLE32(body, 4, 22050);
    // Bytes per second: mono at 16 bits gives 22050 * 1 * 16 / 8 = 44100. Without channels this
    // and the frame size below are 0, which the "no channels" case relies on.
    putLE32(body, 8, 22050u * channels * bits / 8);
    body[12] = char(channels * bits / 8);
    body[14] = char(bits);
    return chunk("fmt ", body);
}

QByteArray riff(const QByteArray& chunks)
{
    QByteArray bytes = QByteArray("RIFF") + QByteArray(4, 0) + QByteArray("WAVE") + chunks;
    // A RIFF size leaves out the id and the size field itself, hence the 8 bytes less.
    putLE32(bytes, 4, quint32(bytes.size() - 8));
    return bytes;
}

// An SND file of the WAV images under (group, i).
QByteArray snd(const QList<QByteArray>& waves, int group)
{
    // The header is 512 zero bytes that are then filled in; the first sound follows right behind
    // it.
    QByteArray bytes(512, 0);
    // The signature ends in a zero byte that belongs to it, so its 12 bytes are copied by length
    // and not as a C string.
    std::memcpy(bytes.data(), "ElecbyteSnd\0", 12);
    putLE32(bytes, 12, 0x00010001);
    putLE32(bytes, 16, quint32(waves.size()));
    putLE32(bytes, 20, 512);
    for (int i = 0; i < waves.size(); ++i) {
        QByteArray header(16, 0);
        // The link to the next sound, as an offset from the start of the file. bytes still ends
        // where this header will begin, so a first wave of 100 bytes links to 512 + 16 + 100 =
        // 628. The last link points at the end of the file.
        putLE32(header, 0, quint32(bytes.size() + 16 + waves[i].size()));
        putLE32(header, 4, quint32(waves[i].size()));
        putLE32(header, 8, quint32(group));
        putLE32(header, 12, quint32(i));
        bytes += header + waves[i];
    }
    return bytes;
}

// Loads a set from memory. The caller owns the result and must release it, which wrapping it in
// Sounds does; it is null when the bytes give no set.
MSounds* load(QByteArray& bytes, unsigned& status, const char* folder = "")
{
    MFile file;
    file.open(bytes.data(), std::size_t(bytes.size()), false);
    return MSounds::fromFile(file, folder, status);
}

// The tests of this suite share one open mixer, because opening it a second time is refused. Each
// test must therefore leave no item playing for the next one.
class EmulatorSound : public testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(MSoundSystem::initMixer(2, 11, 16, 8, 44100, 0, 0)); }
    static void TearDownTestSuite()
    {
        // KeepsTheMusicSettingWithinPercent leaves the music open, so it is released here, ahead
        // of the mixer.
        MSoundSystem::releaseBGM();
        MSoundSystem::releaseMixer();
    }
    // An id of -1 stops every item. The looping tones do not end by themselves and would keep
    // their channels into the next test.
    void TearDown() override { MSoundSystem::stopItem(-1); }

    // One second of a looping tone as a set under (1, 0).
    static Sounds tone()
    {
        // These bytes are gone when the function returns, so the tests count on the set holding
        // its samples itself.
        QByteArray bytes = snd({wavBytes(SoundTest::sine(1, 22050, 22050))}, 1);
        unsigned status = 0;
        Sounds sounds(load(bytes, status));
        EXPECT_EQ(status, 0u);
        return sounds;
    }
};

TEST_F(EmulatorSound, OpensTheMixerOnceInAFormatItKnows)
{
    // The suite has already opened the mixer with these very arguments. The second call reports
    // false and leaves the open mixer as it was.
    EXPECT_FALSE(MSoundSystem::initMixer(2, 11, 16, 8, 44100, 0, 0));
    EXPECT_TRUE(MSoundSystem::isSoundEnabled());
    EXPECT_EQ(MSoundSystem::info().channels, 2);
    EXPECT_EQ(MSoundSystem::info().rate, 44100);
    EXPECT_EQ(MSoundSystem::info().format, 137);
}

TEST(EmulatorMixer, RefusesABitDepthItDoesNotKnow)
{
    // The suites that open the mixer release it when they end.
    ASSERT_FALSE(MSoundSystem::isMixerOpen()) << "a test before this one left the mixer open";
    // Only the bit depth differs from the call that opens the mixer for the suite, 24 in place of
    // 16, so the refusal is due to it.
    EXPECT_FALSE(MSoundSystem::initMixer(2, 11, 24, 8, 44100, 0, 0));
    EXPECT_FALSE(MSoundSystem::isMixerOpen());
    EXPECT_EQ(MSoundSystem::popItem(), -1);
    // Having no set to play counts as nothing to do, not as a failure, even with the mixer closed.
    EXPECT_TRUE(MSoundSystem::play(nullptr, 1, 0, 100, 0, false));
}

// OpenAL reads its drivers once per process: the run without a device is a process of its
// own, this test again with no driver at all.
TEST(EmulatorMixer, StaysSilentWithoutAnAudioDevice)
{
    // The variable tells the two processes apart. Without it the child would start a child of its
    // own, and so on.
    if (qEnvironmentVariableIsEmpty("KV_SILENT_MIXER_RUN")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("none"));
        environment.insert(QStringLiteral("KV_SILENT_MIXER_RUN"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=EmulatorMixer.StaysSilentWithoutAnAudioDevice")});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QByteArray output = child.readAllStandardOutput();
        EXPECT_EQ(child.exitCode(), 0) << output.constData();
        // An exit code of 0 is not enough: a run whose filter matches no test can end with it too.
        // The summary line proves that the test ran.
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
        // The parent stops here, as its own process may well have an audio device and the checks
        // below would fail in it.
        return;
    }
    EXPECT_FALSE(MSoundSystem::initMixer(2, 11, 16, 8, 44100, 0, 0));
    EXPECT_FALSE(MSoundSystem::isMixerOpen());
    EXPECT_FALSE(MSoundSystem::isSoundEnabled());
    QByteArray bytes = snd({wavBytes(SoundTest::sine(1, 22050, 100))}, 1);
    unsigned status = 0;
    Sounds sounds(load(bytes, status));
    // The set is made even without a mixer, but it holds no sounds.
    ASSERT_TRUE(sounds);
    EXPECT_EQ(sounds->count(), 0u);
    // True although the set has no sound (1, 0). With an open mixer a sound that is not in the set
    // gives false.
    EXPECT_TRUE(MSoundSystem::play(sounds.get(), 1, 0, 100, 0, false));
    EXPECT_FALSE(MSoundSystem::isPlaying(0));
    EXPECT_FALSE(MSoundSystem::BGMStart());
}

TEST_F(EmulatorSound, MixesVolumesOntoThePlayersScale)
{
    // The volume is scaled by two percentages: 150 * 100% * 50% = 75. Were 150 cut to 100 first,
    // the result would be 50. A negative volume gives 0.
    EXPECT_EQ(MSoundSystem::mixedVolume(150, 100, 50), 75.0f);
    EXPECT_EQ(MSoundSystem::mixedVolume(-5, 100, 100), 0.0f);
    EXPECT_EQ(MSoundSystem::mixedVolume(80, 50, 50), 20.0f);
    Sounds sounds = tone();
    ASSERT_TRUE(sounds);
    ASSERT_TRUE(MSoundSystem::playItem(0, sounds.get(), 1, 0, MSoundSystem::mixedVolume(150, 100, 50), 0, true));
    EXPECT_FLOAT_EQ(MSoundSystem::itemVolume(0), 0.75f);
    // The item's own scale runs up to 1.0, so 150 percent is cut to full volume.
    MSoundSystem::setItemVolume(0, 150);
    EXPECT_FLOAT_EQ(MSoundSystem::itemVolume(0), 1.0f);
}

TEST_F(EmulatorSound, PlaysAtTheGamesVolumesUnlessItsSoundIsOffOrMuted)
{
    Sounds sounds = tone();
    ASSERT_TRUE(sounds);
    FlowTest::BlockScope scope(QStringLiteral("/nowhere/"));
    Engine::MGameSystem& game = scope.block();
    // The two-argument-shorter calls below pass no master or wave volume; play() takes both, and
    // the sound switches, from this block.
    game.soundOn = true;
    game.masterVolume = 100;
    game.wavVolume = 50;
    ASSERT_TRUE(MSoundSystem::play(sounds.get(), 1, 0, 150, 0, true));
    // 150 * 100% * 50% = 75 percent. Nothing else is playing, so the sound landed in item 0.
    EXPECT_FLOAT_EQ(MSoundSystem::itemVolume(0), 0.75f);
    ASSERT_TRUE(MSoundSystem::play(7, sounds.get(), 1, 0, 80, 0, true));
    // 7 is the id the sound plays under and not the number of its item, so the item is looked up
    // first. 80 * 50% gives 0.4.
    EXPECT_FLOAT_EQ(MSoundSystem::itemVolume(MSoundSystem::findItem(7)), 0.4f);
    // The tones loop, so without this they would still be playing when the silent cases check that
    // nothing is.
    MSoundSystem::stopItem(-1);

    struct Silence
    {
        bool soundOn;
        bool muted;
    };
    // Either switch is enough alone: the first case turns the sound off, the second leaves it on
    // but muted. A sound held back this way still returns true.
    for (const Silence& silence : {Silence{false, false}, Silence{true, true}}) {
        game.soundOn = silence.soundOn;
        game.soundMuted = silence.muted;
        EXPECT_TRUE(MSoundSystem::play(sounds.get(), 1, 0, 100, 0, true));
        EXPECT_TRUE(MSoundSystem::play(3, sounds.get(), 1, 0, 100, 0, true));
        EXPECT_FALSE(MSoundSystem::isPlaying(0));
        EXPECT_FALSE(MSoundSystem::isPlaying(3));
    }
}

TEST_F(EmulatorSound, PlaysUnderAnIdThatALaterSoundReplaces)
{
    Sounds sounds = tone();
    ASSERT_TRUE(sounds);
    // A null set and a negative group ask for no sound and return true. Group 9, number 9 asks for
    // a sound the set does not have, and that is the failure.
    EXPECT_TRUE(MSoundSystem::play(nullptr, 1, 0, 100, 0, false));
    EXPECT_TRUE(MSoundSystem::play(sounds.get(), -1, 0, 100, 0, false));
    EXPECT_FALSE(MSoundSystem::play(sounds.get(), 9, 9, 100, 0, false));
    ASSERT_TRUE(MSoundSystem::play(1005, sounds.get(), 1, 0, 100, 0, true));
    const int item = MSoundSystem::findItem(1005);
    ASSERT_TRUE(MSoundSystem::play(1005, sounds.get(), 1, 0, 100, 0, true));
    // The second sound took over the item of the first, so one id does not pile up items.
    EXPECT_EQ(MSoundSystem::findItem(1005), item);
    EXPECT_TRUE(MSoundSystem::isPlaying(1005));
    EXPECT_FALSE(MSoundSystem::isPlaying(77));
    // A sound may be played with -1 as its id, but stopItem(-1) is not limited to that sound: it
    // also ends the one under 1005.
    ASSERT_TRUE(MSoundSystem::play(-1, sounds.get(), 1, 0, 100, 0, true));
    MSoundSystem::stopItem(-1);
    EXPECT_FALSE(MSoundSystem::isPlaying(1005));
}

TEST_F(EmulatorSound, ReportsFalseWhenEveryPlayerChannelIsBusy)
{
    Sounds sounds = tone();
    ASSERT_TRUE(sounds);
    // The sounds loop so that no channel falls free during the test. Eight fill the player
    // channels asked for in initMixer, and the ninth finds none.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(MSoundSystem::play(sounds.get(), 1, 0, 100, 0, true)) << i;
    EXPECT_FALSE(MSoundSystem::play(sounds.get(), 1, 0, 100, 0, true));
}

TEST_F(EmulatorSound, KeepsTheMusicSettingWithinPercent)
{
    // 150 is cut to 100. The music stays open from here on, which is why the second initBGM below
    // is refused and its 50 never takes effect.
    ASSERT_TRUE(MSoundSystem::initBGM(0, 0, 150));
    EXPECT_EQ(MSoundSystem::BGMVolume(), 100.0f);
    EXPECT_FALSE(MSoundSystem::initBGM(0, 0, 50));
    MSoundSystem::BGMSetVolume(-5);
    EXPECT_EQ(MSoundSystem::BGMVolume(), 0.0f);
    // Neither an MBGM as constructed nor one naming a file that does not exist can be loaded, and
    // no music plays after the attempts.
    Engine::MBGM bgm;
    EXPECT_FALSE(MSoundSystem::BGMLoad(bgm));
    std::strcpy(bgm.file, "/nothing/here.ogg");
    EXPECT_FALSE(MSoundSystem::BGMLoadAndStart(bgm));
    EXPECT_FALSE(MSoundSystem::BGMPlaying());
}

TEST_F(EmulatorSound, RepairsWavFilesWhoseChunksAreOutOfOrderOrEmpty)
{
    // 400 bytes are an even length, so the data chunk needs no padding. At 24 bits mono they make
    // 133 whole frames with one byte left over.
    const QByteArray samples(400, 7);
    // The status text is looked for only when loads is false; the cases that load leave it empty.
    struct Case
    {
        const char* name;
        QByteArray wave;
        bool loads;
        const char* status;
    };
    const Case cases[] = {
        {"list before fmt", riff(chunk("LIST", "INFOabc") + format(1, 1, 16) + chunk("data", samples)), true, ""},
        {"empty data", riff(format(1, 2, 8) + chunk("data", QByteArray())), true, ""},
        {"no channels", riff(format(1, 0, 16) + chunk("data", samples)), false,
         "Unsupported number of channels (only mono or stereo supported)"},
        // The sound reader converts 24-bit sounds; widths it does not know are refused.
        {"24 bits", riff(format(1, 1, 24) + chunk("data", samples)), true, ""},
        {"12 bits", riff(format(1, 1, 12) + chunk("data", samples)), false,
         "Unsupported sample size (only 8-bit or 16-bit supported)"},
        {"not PCM", riff(format(3, 1, 16) + chunk("data", samples)), false,
         "Unsupported sample format (only PCM supported)"},
        {"data first", riff(chunk("data", samples) + format(1, 1, 16)), false, "Corrupted or unrecognized WAV file"},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case& c : cases) {
        const QString path = folder.filePath(QStringLiteral("sound.wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.wave);
        // Closing writes out what QFile still buffers, so the loader sees the whole wave.
        file.close();
        const std::string name = QFile::encodeName(path).toStdString();
        // A lone WAV file becomes a set with its sound under (0, 0).
        Sounds sounds(MSounds::fromFile(name.c_str()));
        EXPECT_EQ(bool(sounds), c.loads) << c.name;
        if (sounds) {
            EXPECT_GE(sounds->find(0, 0), 0) << c.name;
        }
        if (!c.loads) {
            char log[256] = {};
            // This form of fromFile hands back no status, so the reason for a refusal is read from
            // the log.
            Engine::MLogger::clipboard()->dump(1, log, sizeof log);
            EXPECT_NE(std::string(log).find(c.status), std::string::npos) << c.name << ": " << log;
        }
    }
}

TEST_F(EmulatorSound, LoadsTextListsOfWavOggAndFlacSounds)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const KV::SoundSample sample = SoundTest::sine(1, 22050, 2205);
    // An ASSERT in here leaves only the lambda, and the test goes on. The file is closed as the
    // lambda returns, before the list is loaded.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("a.wav"), wavBytes(sample));
    write(QStringLiteral("b.ogg"), SoundTest::encode("OGG", sample));
    write(QStringLiteral("c.flac"), SoundTest::encode("FLAC", sample));
    write(QStringLiteral("d.mp3"), SoundTest::silentMp3(4, false));
    // Each section gives one sound its group and number and names a file beside the list.
    write(QStringLiteral("list.def"), "[Sound 1]\nid = 1,0\nfile = a.wav\n[Sound 2]\nid = 1,1\nfile = b.ogg\n"
                                      "[Sound 3]\nid = 1,2\nfile = c.flac\n[Sound 4]\nid = 1,3\nfile = d.mp3\n");
    const std::string list = QFile::encodeName(folder.filePath(QStringLiteral("list.def"))).toStdString();
    Sounds sounds(MSounds::fromFile(list.c_str()));
    ASSERT_TRUE(sounds);
    // The MP3 is left out with an error, and the other three still make a set.
    EXPECT_EQ(sounds->count(), 3u);
    for (int number = 0; number < 3; ++number)
        EXPECT_GE(sounds->find(1, number), 0) << number;
    char log[512] = {};
    // Two entries are wanted: the error of the one sound and the note that the set was loaded in
    // spite of it.
    Engine::MLogger::clipboard()->dump(2, log, sizeof log);
    EXPECT_NE(std::string(log).find("ERROR loading audio file 1, 3: I/O error\n"), std::string::npos) << log;
    EXPECT_NE(std::string(log).find("Ignored error(s) while loading SND file: "), std::string::npos) << log;

    // Each text lacks something a sound needs: any sound section, the number in the id, the file,
    // or the id. With no sound at all a text list gives null, unlike an SND file, which gives an
    // empty set.
    for (QByteArray text : {QByteArray("[Info]\nname = x\n"), QByteArray("[Sound 1]\nid = 1\nfile = a.wav\n"),
                            QByteArray("[Sound 1]\nid = 1,2\n"), QByteArray("[Sound 1]\nfile = a.wav\n")}) {
        unsigned status = 0;
        EXPECT_EQ(load(text, status), nullptr) << text.constData();
    }
}

TEST_F(EmulatorSound, AnSndFileWithoutSoundsIsAnEmptySet)
{
    QByteArray bytes = snd({}, 0);
    unsigned status = 0;
    Sounds sounds(load(bytes, status));
    ASSERT_TRUE(sounds);
    EXPECT_EQ(sounds->count(), 0u);
    EXPECT_EQ(status, 0u);
}

// Reads the number of sounds the header claims, from the place where snd() puts it. The bytes must
// reach at least to offset 20. Without quint8 a byte such as 0xC8 could be widened as a negative
// char and fill the upper bits with ones.
quint32 soundCount(const QByteArray& bytes)
{
    quint32 count = 0;
    for (int i = 0; i < 4; ++i)
        count |= quint32(quint8(bytes[16 + i])) << (8 * i);
    return count;
}

TEST_F(EmulatorSound, LoadsEverySoundOfEverySndOfTheFixtures)
{
    QStringList files;
    for (const QString& root : {KVTest::fixturePath(QString()), KVTest::corpusPath(QString())}) {
        QDirIterator it(root, {QStringLiteral("*.snd"), QStringLiteral("*.SND")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Keeps the test from passing with nothing checked when the folders hold no files.
    ASSERT_GT(files.size(), 10);
    for (const QString& path : files) {
        QByteArray bytes = KVTest::readFile(path);
        // Makes sure there is more than a header, which soundCount() needs as well.
        ASSERT_GT(bytes.size(), 512) << path.toStdString();
        unsigned status = 0;
        Sounds sounds(load(bytes, status));
        ASSERT_TRUE(sounds) << path.toStdString();
        EXPECT_EQ(status, 0u) << path.toStdString();
        EXPECT_EQ(sounds->count(), soundCount(bytes)) << path.toStdString();
    }
}

TEST_F(EmulatorSound, LoadsTruncatedAndRandomSndFilesSafely)
{
    // Two sounds of different form, under (3, 0) and (3, 1).
    const QByteArray sample = snd({wavBytes(SoundTest::sine(1, 22050, 300)), wavBytes(SoundTest::sine(2, 11025, 200))}, 3);
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    QRandomGenerator random(115);
    for (int round = 0; round < 300; ++round) {
        // bounded() excludes its limit; the + 1 lets the whole sample be drawn as well as none of
        // it.
        QByteArray bytes = sample.left(int(random.bounded(sample.size() + 1)));
        // Every third round is only cut short, the others also get up to 39 bytes overwritten.
        const int changes = round % 3 == 0 ? 0 : int(random.bounded(40));
        // The 12 bytes of the signature are spared, so the damage reaches the code behind that
        // check. The size test keeps the range for bounded() above zero.
        for (int i = 0; i < changes && bytes.size() > 12; ++i)
            bytes[12 + int(random.bounded(bytes.size() - 12))] = char(random.bounded(256));
        unsigned status = 0;
        Sounds sounds(load(bytes, status));
        if (sounds) {
            // A damaged file may be refused, but it must not yield more sounds than the two
            // written.
            EXPECT_LE(sounds->count(), 2u);
        }
    }
    // A damaged first wave with the chain whole: it is left out with the message, the
    // second still loads.
    constexpr int FirstWave = 512 + 16;
    // A plain PCM WAV header: 12 bytes of RIFF, 24 of "fmt " and 8 of the data chunk's start.
    // Damage kept within it leaves the links between the sounds whole.
    constexpr int WaveHeader = 44;
    int leftOut = 0;
    for (int round = 0; round < 100; ++round) {
        QByteArray bytes = sample;
        for (int i = 0; i < 4; ++i)
            bytes[FirstWave + int(random.bounded(WaveHeader))] = char(random.bounded(256));
        unsigned status = 0;
        Sounds sounds(load(bytes, status));
        ASSERT_TRUE(sounds);
        EXPECT_GE(sounds->find(3, 1), 0);
        // Random bytes may hit a field that does not matter or repeat the old value, so the first
        // sound sometimes survives.
        if (sounds->find(3, 0) < 0) {
            ++leftOut;
            EXPECT_EQ(status, unsigned(MSounds::SoundsLeftOut));
            char log[256] = {};
            Engine::MLogger::clipboard()->dump(1, log, sizeof log);
            EXPECT_NE(std::string(log).find("ERROR loading wave file 3, 0: "), std::string::npos) << log;
        }
    }
    // Makes sure that the branch above ran often enough to mean something.
    EXPECT_GT(leftOut, 10);
}

} // namespace
