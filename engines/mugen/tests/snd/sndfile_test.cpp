/*
 * Checks reading and writing of SND files, from the exact byte layout to damaged input, saves that
 * fail and saves that run in the background. Files are built or patched as bytes, mostly in a
 * MemoryArchive, loaded into an MSounds and saved again, and the result is compared with the input
 * or with sox. Unedited sounds must return byte for byte, while edited ones are encoded anew from
 * their samples. The layout used throughout is a 512-byte header followed by a chain of sub-files,
 * each a 16-byte sub-header (next offset, length, group, index) and a WAV image.
 */
#include "media/msound.h"
#include "media/msounds.h"
#include "support/memoryarchive.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/simplemessages.h"
#include "kv/sound_editor/wav.h"
#include "support/kvtest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The archive has to go first, since only then does deleteAll also reach what its destruction
// handed to ProgressiveDeleter.
struct SoundsDeleter
{
    void operator()(MSounds* sounds) const
    {
        delete sounds;
        KV::ProgressiveDeleter::deleteAll();
    }
};
using Sounds = std::unique_ptr<MSounds, SoundsDeleter>;

Sounds makeSounds(unsigned undoLimit = 100)
{
    return Sounds(new MSounds(undoLimit));
}

// Mono samples, where the count is the bytes divided by the bytes per sample: 4 bytes at 16 bits
// are 2 samples. The bits must be at least 8, as a smaller value would divide by zero.
KV::SoundSample pcm(const QByteArray& bytes, quint16 bits = 8)
{
    KV::SoundSample s;
    s.info.channels = 1;
    s.info.bits = bits;
    s.info.rate = 11025;
    s.info.numSamples = quint32(bytes.size()) / (bits / 8);
    s.data = bytes;
    return s;
}

// The index passed to at() counts only messages of the given type, so it runs up to that type's
// own count.
QStringList messages(const MSounds& sounds, KV::Message::Type type)
{
    QStringList out;
    const KV::Messages* list = sounds.fileMessages();
    for (int i = 0; i < list->count(type); ++i)
        out << list->at(unsigned(i), type).text;
    return out;
}

// Reads one little-endian word. There is no bounds check, so the caller must make sure that four
// bytes are there.
qint32 at32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

// Calling data() detaches the array first, so patching a copy leaves the bytes it was copied from
// unchanged.
void set32(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// The next offset of the last sub-header, walking the chain from offset 512.
qint32 lastNext(const QByteArray& bytes)
{
    // The count at offset 16 limits the walk, and a position without room for a whole sub-header
    // ends it. In the file of the SndFile fixture it goes from 512 to 575 and returns 635, the
    // size of the file. With a count of 0 it returns 0.
    qint32 position = 512;
    qint32 next = 0;
    for (qint32 i = 0; i < at32(bytes, 16) && position + 16 <= bytes.size(); ++i) {
        next = at32(bytes, position);
        position = next;
    }
    return next;
}

QByteArray le32(qint32 value)
{
    QByteArray bytes(4, '\0');
    set32(bytes, 0, value);
    return bytes;
}

// A chunk whose size field is `size` (its body's size when negative).
QByteArray chunk(const char* id, const QByteArray& body, qint32 size = -1)
{
    // The id must have four characters, so "fmt " needs its space. A size that differs from the
    // body's makes a damaged chunk while the body stays whole.
    return QByteArray(id, 4) + le32(size < 0 ? body.size() : size) + body;
}

// The format chunk of 8-bit mono samples.
QByteArray format(quint16 tag, quint32 rate)
{
    // The fields are tag, channels, sample rate, byte rate, block size and bits per sample. With
    // one channel of one byte the byte rate equals the sample rate and the block size is 1. Tag 1
    // is PCM; another tag makes the format one whose samples are not read.
    QByteArray body(16, '\0');
    qToLittleEndian<quint16>(tag, body.data());
    qToLittleEndian<quint16>(1, body.data() + 2);
    qToLittleEndian<quint32>(rate, body.data() + 4);
    qToLittleEndian<quint32>(rate, body.data() + 8);
    qToLittleEndian<quint16>(1, body.data() + 12);
    qToLittleEndian<quint16>(8, body.data() + 14);
    return chunk("fmt ", body);
}

// A WAV image of these chunks whose RIFF size undercounts it by `short` bytes.
QByteArray wav(const QByteArray& chunks, int shortBy = 0)
{
    // The RIFF size counts the four bytes of "WAVE" and the chunks, but not the 8 bytes of "RIFF"
    // and the size itself.
    return "RIFF" + le32(4 + chunks.size() - shortBy) + "WAVE" + chunks;
}

// An SND file of these WAV images (group 1, index by position), each sub-file exactly its
// image, an empty image as a sub-header of length 0; `after` follows the last one.
QByteArray sndOf(const QList<QByteArray>& images, const QByteArray& after = {})
{
    // The signature's length is given so that its closing zero byte is kept. These 24 bytes are
    // then filled up with zeros to 512, where the first sub-header begins.
    QByteArray bytes = QByteArray("ElecbyteSnd\0", 12) + le32(4) + le32(images.size()) + le32(512);
    bytes.append(QByteArray(512 - bytes.size(), '\0'));
    for (int i = 0; i < images.size(); ++i) {
        // Worked out before anything is appended, while the size is still this sub-header's own
        // offset. A first image of 10 bytes gives 512 + 16 + 10 = 538.
        const qint32 next = bytes.size() + 16 + images.at(i).size();
        bytes += le32(next) + le32(images.at(i).size()) + le32(1) + le32(i) + images.at(i);
    }
    return bytes + after;
}

// A background save completes through the event loop, so sleeping would not be enough; events have
// to be processed here. After 10 seconds it returns even if the save still runs, so a stuck save
// shows up in the checks that follow instead of blocking the run.
void waitForCompletion(const MSounds& sounds)
{
    QElapsedTimer timer;
    timer.start();
    while (sounds.isSaving() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A sound archive in memory with two sounds: (1, 0) with three bytes, (2, 5) without samples.
class SndFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sounds = makeSounds();
        sounds->insert(0, KV::SubItem{1, 0}, pcm(QByteArray("\x10\x20\x30", 3)));
        sounds->insert(1, KV::SubItem{2, 5}, KV::SoundSample());
    }

    // Saving also binds the archive to out.snd and marks it unmodified, which some tests build on.
    // The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    QByteArray save()
    {
        EXPECT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
        return archive.files.value(QStringLiteral("out.snd"));
    }

    // Each call replaces in.snd in the archive, so a test can load many variants one after
    // another, also into the same target.
    bool load(MSounds& target, const QByteArray& bytes)
    {
        archive.files[QStringLiteral("in.snd")] = bytes;
        return target.fromFile(archive, QStringLiteral("in.snd"), 0, nullptr);
    }

    // The order of these two members matters: they are destroyed in reverse, so the sounds go
    // first and a save still running keeps its archive until it ends.
    MemoryArchive archive;
    Sounds sounds;
};

} // namespace

// Every SND of the fixtures and of the corpus, one test each.
class SndFixtures : public ::testing::TestWithParam<QString>
{
public:
    // Sorted because a directory walk has no fixed order, which would otherwise change the order
    // of the tests between machines.
    static std::vector<QString> files()
    {
        std::vector<QString> out;
        for (const QString& root : {KVTest::fixturePath(QString()), KVTest::corpusPath(QString())}) {
            QDirIterator it(root, {QStringLiteral("*.snd"), QStringLiteral("*.SND")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                out.push_back(it.next());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // Test names may hold only letters, digits and underscores, so a path ending in
    // data/common.snd ends in data_common_snd. The cast is needed because isalnum is undefined for
    // negative char values.
    static std::string label(const ::testing::TestParamInfo<QString>& info)
    {
        const QString name = QDir(KVTest::fixturePath(QStringLiteral(".."))).relativeFilePath(info.param);
        std::string out = name.toStdString();
        for (char& c : out)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return out;
    }
};

// The count is an ASSERT, so a mismatch leaves this function before the loop could read past the
// shorter archive. The calling test goes on.
void expectSameSounds(const MSounds& a, const MSounds& b)
{
    ASSERT_EQ(a.count(), b.count());
    for (unsigned i = 0; i < a.count(); ++i) {
        EXPECT_EQ(a.at(i)->item(), b.at(i)->item()) << i;
        EXPECT_EQ(a.at(i)->sampleInformation(), b.at(i)->sampleInformation()) << i;
        EXPECT_EQ(a.at(i)->sampleData(), b.at(i)->sampleData()) << i;
    }
}

TEST_P(SndFixtures, EveryFixtureLoadsAndRoundTrips)
{
    MemoryArchive archive;
    const QByteArray original = KVTest::readFile(GetParam());
    ASSERT_FALSE(original.isEmpty());
    archive.files[QStringLiteral("a.snd")] = original;
    Sounds first = makeSounds();
    ASSERT_TRUE(first->fromFile(archive, QStringLiteral("a.snd"), 0, nullptr));
    EXPECT_GT(first->count(), 0u);
    // The version is the word at offset 12, taken as the file has it.
    EXPECT_EQ(first->version(), MSounds::Version(at32(original, 12)));
    EXPECT_FALSE(first->isModified());

    // Unedited sounds go back as the file held them, header and comment area included.
    ASSERT_TRUE(first->toFile(archive, QStringLiteral("b.snd"), 0, nullptr));
    const QByteArray saved = archive.files.value(QStringLiteral("b.snd"));
    EXPECT_TRUE(saved == original);
    Sounds second = makeSounds();
    ASSERT_TRUE(second->fromFile(archive, QStringLiteral("b.snd"), 0, nullptr));
    expectSameSounds(*first, *second);
    ASSERT_TRUE(second->toFile(archive, QStringLiteral("c.snd"), 0, nullptr));
    EXPECT_TRUE(archive.files.value(QStringLiteral("c.snd")) == saved);

    // Edited sounds are written from their samples and load back as they were.
    second->beginChange();
    // Setting a sound's own samples again still counts as an edit: it drops the stored sub-file
    // and has the sound encoded anew. Empty sounds are left as they are.
    for (unsigned i = 0; i < second->count(); ++i)
        if (!second->at(i)->isEmpty())
            second->at(i)->setSampleData(second->at(i)->sampleInformation(), second->at(i)->sampleData());
    second->endChange();
    ASSERT_TRUE(second->toFile(archive, QStringLiteral("d.snd"), 0, nullptr));
    const QByteArray encoded = archive.files.value(QStringLiteral("d.snd"));
    // The chain must end exactly at the end of the file, which shows that the offsets were worked
    // out again for the new sizes.
    EXPECT_EQ(lastNext(encoded), encoded.size());
    Sounds third = makeSounds();
    ASSERT_TRUE(third->fromFile(archive, QStringLiteral("d.snd"), 0, nullptr));
    expectSameSounds(*first, *third);
}

// What sox makes of one WAV image: its samples as stored (raw, in the file's own encoding)
// and whether they are integer PCM; nothing read when sox fails.
struct SoxReading
{
    bool read = false;
    bool pcm = false;
    QByteArray samples;
};

// Runs sox twice, first for the encoding and then for the samples. A failure or a run over 30
// seconds returns early with read still false, so callers must look at it before the samples.
SoxReading soxReading(const QString& sox, const QString& path)
{
    SoxReading reading;
    QProcess info;
    info.start(sox, {"--i", "-e", path});
    if (!info.waitForFinished(30000) || info.exitCode() != 0)
        return reading;
    // Matches both "Signed Integer PCM" and "Unsigned Integer PCM", so 8-bit and 16-bit files both
    // count.
    reading.pcm = info.readAllStandardOutput().trimmed().endsWith("Integer PCM");
    QProcess decode;
    decode.start(sox, {"-V1", "-t", "wav", path, "-t", "raw", "-"});
    if (!decode.waitForFinished(30000) || decode.exitCode() != 0)
        return reading;
    reading.read = true;
    reading.samples = decode.readAllStandardOutput();
    return reading;
}

// Each sound's samples are what sox, an outside WAV reader, makes of its sub-file.
TEST_P(SndFixtures, TheSamplesAreWhatSoxReadsOfEachSubFile)
{
    const QString sox = QStandardPaths::findExecutable("sox");
    if (sox.isEmpty())
        KVTest::machineLacks("sox (Debian package sox): the samples are not compared");
    MemoryArchive archive;
    const QByteArray original = KVTest::readFile(GetParam());
    archive.files[QStringLiteral("a.snd")] = original;
    Sounds sounds = makeSounds();
    ASSERT_TRUE(sounds->fromFile(archive, QStringLiteral("a.snd"), 0, nullptr));
    QTemporaryDir dir;
    const QString path = dir.filePath("sound.wav");
    qint32 position = 512;
    for (unsigned i = 0; i < sounds->count(); ++i) {
        SCOPED_TRACE(i);
        // Walks the chain apart from the loader, so the two can disagree. The image reaches up to
        // the next offset, not just for the stated length, and so includes bytes that the length
        // leaves out. A sub-header of length 0 has no image and is followed at once by the next
        // one.
        const qint32 next = at32(original, position);
        const qint32 length = at32(original, position + 4);
        const QByteArray image = length == 0 ? QByteArray() : original.mid(position + 16, next - position - 16);
        position = length == 0 ? position + 16 : next;
        if (image.isEmpty()) {
            EXPECT_TRUE(sounds->at(i)->isEmpty());
            continue;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(image);
        file.close();
        const SoxReading theirs = soxReading(sox, path);
        // A sub-file that sox cannot read, or whose encoding is not integer PCM, must have loaded
        // as a sound without samples.
        if (!theirs.read || !theirs.pcm)
            EXPECT_TRUE(sounds->at(i)->isEmpty()) << "sox reads no PCM samples";
        else
            EXPECT_TRUE(sounds->at(i)->sampleData() == theirs.samples)
                << sounds->at(i)->sampleData().size() << " bytes, sox " << theirs.samples.size();
    }
}

// The list of files is built when the tests are registered, before any of them runs.
INSTANTIATE_TEST_SUITE_P(Files, SndFixtures, ::testing::ValuesIn(SndFixtures::files()),
                         SndFixtures::label);
// Without the fixtures there are no files to instantiate; this test then names them.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SndFixtures);

TEST(SndFixtureFiles, CoverFixturesAndCorpus)
{
    // Without this check a missing folder would merely leave fewer tests, or none, and the run
    // would still pass.
    EXPECT_GE(SndFixtures::files().size(), 6u + 17u);
}

TEST_F(SndFile, WriterProducesTheByteLayout)
{
    const QByteArray bytes = save();
    // Header 512, then 16 + 47 for the first sound (a 44-byte WAV header and 3 samples, with no
    // pad byte for the odd count) and 16 + 44 for the empty one: 635 bytes.
    ASSERT_EQ(bytes.size(), 512 + 16 + 47 + 16 + 44);
    EXPECT_EQ(bytes.left(12), QByteArray("ElecbyteSnd\0", 12));
    EXPECT_EQ(at32(bytes, 12), 4);
    EXPECT_EQ(at32(bytes, 16), 2);
    EXPECT_EQ(at32(bytes, 20), 512);
    // first sub-file
    EXPECT_EQ(at32(bytes, 512), 512 + 16 + 47);
    EXPECT_EQ(at32(bytes, 516), 47);
    EXPECT_EQ(at32(bytes, 520), 1);
    EXPECT_EQ(at32(bytes, 524), 0);
    EXPECT_EQ(bytes.mid(528, 4), "RIFF");
    // In the WAV image the data size is at offset 40 and the samples begin at 44.
    EXPECT_EQ(at32(bytes, 528 + 40), 3);
    EXPECT_EQ(bytes.mid(528 + 44, 3), QByteArray("\x10\x20\x30", 3));
    // second sub-file: a sound without samples is an empty WAV image
    const int second = 512 + 16 + 47;
    // There is no sound after this one, so its next offset is the size of the file.
    EXPECT_EQ(at32(bytes, second), bytes.size());
    EXPECT_EQ(at32(bytes, second + 4), 44);
    EXPECT_EQ(at32(bytes, second + 8), 2);
    EXPECT_EQ(at32(bytes, second + 12), 5);
    EXPECT_EQ(bytes.mid(second + 16, 4), "RIFF");

    // An archive without sounds is just the header with a count of 0. The static writer produces
    // it without complaint.
    QVector<MSounds::SoundData> none;
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(MSounds::toFile(&buffer, none, MSounds::Version4, MSounds::newHeader(), QString(), nullptr));
    EXPECT_EQ(empty.size(), 512);
    EXPECT_EQ(at32(empty, 16), 0);
}

TEST_F(SndFile, LoadsWhatItWrote)
{
    const QByteArray bytes = save();
    Sounds back = makeSounds();
    ASSERT_TRUE(load(*back, bytes));
    ASSERT_EQ(back->count(), 2u);
    EXPECT_EQ(back->at(0)->item(), (KV::SubItem{1, 0}));
    EXPECT_EQ(back->at(0)->sampleData(), QByteArray("\x10\x20\x30", 3));
    EXPECT_EQ(back->at(0)->sampleInformation(), sounds->at(0)->sampleInformation());
    EXPECT_EQ(back->at(1)->item(), (KV::SubItem{2, 5}));
    EXPECT_TRUE(back->at(1)->isEmpty());
    // A sound without samples is reported as an error, yet the load succeeds and keeps the sound
    // with its identifier.
    EXPECT_EQ(messages(*back, KV::Message::Error), QStringList{"Empty sound!"});
}

TEST_F(SndFile, AcceptsWhatTheReaderIgnores)
{
    QByteArray bytes = save();
    set32(bytes, 12, 0x12345678); // version word
    // Offset 4000 is far past the end of the 635-byte file, so the load can succeed only if the
    // chain is followed from 512 regardless.
    set32(bytes, 20, 4000);       // first sub-file offset
    Sounds back = makeSounds();
    ASSERT_TRUE(load(*back, bytes));
    EXPECT_EQ(back->count(), 2u);

    // a sub-header of length 0 is followed directly by the next one
    QByteArray direct = bytes.left(512);
    QByteArray first = bytes.mid(512, 16);
    // The first sound becomes a bare sub-header: its next offset is 528 and its length 0. The
    // second sub-file, taken from offset 575, then moves up to 528, and its own next offset must
    // become 588, the new end of the file.
    set32(first, 0, 512 + 16);
    set32(first, 4, 0);
    direct += first + bytes.mid(512 + 16 + 47);
    set32(direct, 512 + 16, 512 + 16 + 16 + 44);
    ASSERT_TRUE(load(*back, direct));
    ASSERT_EQ(back->count(), 2u);
    EXPECT_TRUE(back->at(0)->isEmpty());
    EXPECT_EQ(back->at(1)->item(), (KV::SubItem{2, 5}));
}

// Damaged or unusual sub-files lose nothing: what loads is kept, an unedited save gives the
// file back, an edited one is read back with the same samples, and undoing the edit brings
// the stored sub-file back.
TEST_F(SndFile, DamagedSubFilesLoseNothing)
{
    const QByteArray pcm = QByteArray("\x80\x90\xa0\xb0\xc0\xd0\xe0\xf0\x70\x60", 10);
    // The neighbour of each damaged sound. Its two samples must come through unharmed whatever
    // happens in front of it.
    const QByteArray plain = wav(format(1, 11025) + chunk("data", "\x81\x82"));
    const QByteArray list = chunk("LIST", "INFO");
    struct Case
    {
        const char* name;
        QByteArray image;
        QByteArray samples;
        QByteArray after; // bytes after the last sound
        QByteArray kept;  // what follows the samples after an edit
    };
    // In the first case the data chunk claims 6 of its 10 bytes: the sound has those 6, and the
    // other 4 must survive an edit as kept bytes. A claimed length of 0 instead gives all 10. A
    // pad byte after odd data is neither a sample nor kept, but a chunk behind the data is.
    const Case cases[] = {
        {"stale RIFF and data sizes", wav(format(1, 11025) + chunk("data", pcm, 6), 4), pcm.left(6),
         {}, pcm.mid(6)},
        {"stale RIFF size before a whole data chunk", wav(format(1, 11025) + chunk("data", pcm), 8),
         pcm, {}, {}},
        {"a data length of 0", wav(format(1, 11025) + chunk("data", pcm, 0)), pcm, {}, {}},
        {"sample rate 0", wav(format(1, 0) + chunk("data", pcm)), pcm, {}, {}},
        {"a chunk after the data", wav(format(1, 11025) + chunk("data", pcm) + list), pcm, {}, list},
        {"a chunk the RIFF size leaves out", wav(format(1, 11025) + chunk("data", pcm) + list, 12),
         pcm, {}, list},
        {"odd data with its pad byte", wav(format(1, 11025) + chunk("data", pcm.left(9)) + '\0'),
         pcm.left(9), {}, {}},
        {"odd data, its pad byte and a chunk",
         wav(format(1, 11025) + chunk("data", pcm.left(9)) + '\0' + list), pcm.left(9), {}, list},
        {"a compressed format", wav(format(2, 11025) + chunk("data", pcm)), {}, {}, {}},
        {"a sub-file without bytes", {}, {}, {}, {}},
        {"bytes after the last sound", wav(format(1, 11025) + chunk("data", pcm)), pcm, "junk", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray file = sndOf({c.image, plain}, c.after);
        Sounds back = makeSounds();
        ASSERT_TRUE(load(*back, file));
        EXPECT_EQ(back->at(0)->sampleData(), c.samples);
        EXPECT_EQ(back->at(1)->sampleData(), "\x81\x82");
        // Removed so that the previous case's file cannot pass for this one's, and so that a
        // refused save can be seen to have written nothing.
        archive.files.remove(QStringLiteral("out.snd"));
        // Bytes behind the last sound do not stop the load, but the save is refused with a single
        // error and no file appears.
        if (!c.after.isEmpty()) {
            EXPECT_FALSE(back->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
            EXPECT_FALSE(archive.files.contains(QStringLiteral("out.snd")));
            EXPECT_EQ(messages(*back, KV::Message::Error).size(), 1);
            continue;
        }
        ASSERT_TRUE(back->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
        EXPECT_TRUE(archive.files.value(QStringLiteral("out.snd")) == file);
        if (c.samples.isEmpty())
            continue;

        MSound* sound = back->at(0);
        // The samples are the same, but the sound is now written from them and no longer from its
        // stored sub-file, which also corrects stale sizes.
        sound->setSampleData(sound->sampleInformation(), sound->sampleData());
        ASSERT_TRUE(back->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
        const QByteArray edited = archive.files.value(QStringLiteral("out.snd"));
        const int length = KV::wavImageSize(c.samples.size(), c.kept.size());
        EXPECT_EQ(at32(edited, 516), length);
        // The image begins at 528, behind the first sub-header, and the kept bytes are its last
        // ones.
        EXPECT_EQ(edited.mid(528 + length - c.kept.size(), c.kept.size()), c.kept);
        Sounds again = makeSounds();
        ASSERT_TRUE(load(*again, edited));
        EXPECT_EQ(again->at(0)->sampleData(), c.samples);
        EXPECT_EQ(again->at(1)->sampleData(), "\x81\x82");

        // Undo must bring back the stored sub-file with its damage, not just equal samples, so the
        // whole file matches the input again.
        back->undo();
        ASSERT_TRUE(back->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
        EXPECT_TRUE(archive.files.value(QStringLiteral("out.snd")) == file);
    }
}

// The engine follows every sub-header's offset to the next one, also past a sub-file
// without bytes: when the sound before it grows, that offset moves with it.
TEST_F(SndFile, AnEmptySubFileStillLeadsToTheNextSoundAfterAnEdit)
{
    const QByteArray plain = wav(format(1, 11025) + chunk("data", "\x81\x82"));
    Sounds sounds = makeSounds();
    ASSERT_TRUE(load(*sounds, sndOf({plain, {}, plain})));
    MSound* first = sounds->at(0);
    // Growing from 2 to 100 samples moves everything behind the first sound, including the
    // sub-header without bytes in the middle.
    first->setSampleData(first->sampleInformation(), QByteArray(100, '\x80'));
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    const QByteArray saved = archive.files.value(QStringLiteral("out.snd"));
    const int second = at32(saved, 512);
    EXPECT_EQ(at32(saved, second + 4), 0);
    // Its next offset must point right behind itself in the new file. A value left from the old
    // file would lead back into the first sound.
    EXPECT_EQ(at32(saved, second), second + 16);
    Sounds back = makeSounds();
    ASSERT_TRUE(load(*back, saved));
    EXPECT_EQ(back->at(2)->sampleData(), "\x81\x82");
}

TEST_F(SndFile, RepeatedIdentifiersAreWarned)
{
    sounds->at(1)->setItem({1, 0});
    EXPECT_EQ(messages(*sounds, KV::Message::Warning),
              QStringList{"The group 1, index 0 is already in use by sound #1!"});
    EXPECT_EQ(sounds->fileMessages()->at(0, KV::Message::Warning).line, 1u);
    sounds->insert(2, KV::SubItem{1, 0}, pcm("x"));
    EXPECT_EQ(messages(*sounds, KV::Message::Warning).size(), 3);
}

TEST_F(SndFile, OffsetsAndLengthsOutsideTheFileAreLoadErrors)
{
    const QByteArray valid = save();
    struct Case
    {
        const char* name;
        int offset;
        qint32 value;
    };
    // Offset 512 is the first sub-header's next field, 16 the count of sounds and 0 the start of
    // the signature. The value 520 lies inside the first sub-header itself, which ends at 528, so
    // the chain would not move on.
    const Case cases[] = {
        {"next before the sub-file", 512, 520},
        {"next negative", 512, -100},
        {"next past the end", 512, valid.size() + 1},
        {"next zero", 512, 0},
        {"count beyond the file", 16, 0x7FFFFFFF},
        {"count negative", 16, -1},
        {"signature", 0, 0x41414141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = valid;
        set32(bytes, c.offset, c.value);
        Sounds back = makeSounds();
        EXPECT_FALSE(load(*back, bytes));
        // A refused file leaves no partly loaded sounds behind and gives exactly one error.
        EXPECT_EQ(back->count(), 0u);
        EXPECT_EQ(back->fileMessages()->count(KV::Message::Error), 1);
    }
    Sounds back = makeSounds();
    // With one byte missing, the last next offset of 635 lies past the end at 634.
    EXPECT_FALSE(load(*back, valid.left(valid.size() - 1)));
    EXPECT_FALSE(back->fromFile(archive, QStringLiteral("missing.snd"), 0, nullptr));
    EXPECT_EQ(back->version(), MSounds::Version(0));
}

TEST_F(SndFile, TruncatedAndRandomFilesGiveErrorsNotCrashes)
{
    const QByteArray valid = save();
    Sounds back = makeSounds();
    // Every shorter piece of the file must be refused, even one that ends within the last sound.
    // The same object takes all these loads, so a failure must leave it ready for the next.
    for (int n = 0; n < valid.size(); ++n)
        EXPECT_FALSE(load(*back, valid.left(n))) << n;
    const QByteArray fixture = KVTest::readFile(KVTest::fixturePath(QStringLiteral("data/common.snd")));
    // The fixed seed repeats the same damage on each run, so a failing round can be found again.
    QRandomGenerator random(99);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = round % 2 ? fixture : valid;
        // The limit is drawn again before each pass, so a round changes between one and six bytes.
        for (int f = 0; f < 1 + int(random.bounded(6)); ++f) {
            // hit the header and sub-headers more often than the samples
            const int at = round % 3 ? int(random.bounded(std::min(bytes.size(), 700)))
                                     : int(random.bounded(bytes.size()));
            bytes[at] = char(random.bounded(256));
        }
        if (round % 4 == 0)
            bytes.truncate(int(random.bounded(bytes.size())));
        // The result is not checked, since changed sample bytes can still make a valid file. What
        // counts is that loading comes back, also the second time over whatever the first one
        // left.
        load(*back, bytes);
        back->fromFile(archive, QStringLiteral("in.snd"), 0, nullptr);
    }
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    // Copies the eleven letters and the closing zero byte, so the noise gets past the signature
    // and reaches the checks behind it.
    memcpy(noise.data(), "ElecbyteSnd", 12);
    EXPECT_FALSE(load(*back, noise));
}

TEST_F(SndFile, ASynchronousSaveMarksCleanOnlyWhenCommitted)
{
    EXPECT_TRUE(sounds->isModified());
    // The commit is the last step of a save, where the new file takes the old one's place. When it
    // fails, the archive must stay modified and unnamed as if nothing had been saved.
    archive.failCommit = true;
    EXPECT_FALSE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    EXPECT_FALSE(sounds->isSaving());
    EXPECT_EQ(messages(*sounds, KV::Message::Error).last(), "Can't save \"out.snd\": the new file could not take the old one's place");

    archive.failCommit = false;
    EXPECT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    EXPECT_FALSE(sounds->isModified());
    EXPECT_EQ(sounds->fileName(), "out.snd");
}

TEST_F(SndFile, AsynchronousSaveMarksCleanOnlyWhenCommitted)
{
    archive.failCommit = true;
    // True means only that the save has begun. Its failure is known once it completes, so until
    // then the archive stays modified and without a name.
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    // a second save is refused while the first runs
    EXPECT_FALSE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    waitForCompletion(*sounds);
    EXPECT_FALSE(sounds->isSaving());
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    EXPECT_EQ(messages(*sounds, KV::Message::Error).last(), "Can't save \"out.snd\": the new file could not take the old one's place");

    archive.failCommit = false;
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    // Still modified although the save will succeed: the mark changes only when completion is
    // processed in the wait below.
    EXPECT_TRUE(sounds->isModified());
    waitForCompletion(*sounds);
    EXPECT_FALSE(sounds->isModified());
    EXPECT_EQ(sounds->fileName(), "out.snd");
    // Neither the failed commit nor the refused second save is counted.
    EXPECT_EQ(archive.commits, 1);
}

TEST_F(SndFile, EditsDuringAnAsynchronousSaveStayModifiedAndOutOfTheFile)
{
    // The expected bytes come from saving the same sounds directly. The file is then removed, so
    // that the comparison sees what the background save wrote.
    const QByteArray expected = save();
    archive.files.clear();
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    // Both edits come after the save has begun. The file must hold the sounds as they were at that
    // moment, and since it lacks the edits the archive must not become unmodified.
    sounds->at(0)->setSampleData(pcm("changed").info, "changed");
    sounds->at(1)->setItem({7, 7});
    waitForCompletion(*sounds);
    EXPECT_TRUE(sounds->isModified());
    EXPECT_EQ(archive.files.value(QStringLiteral("out.snd")), expected);
}

TEST_F(SndFile, DestroyingTheArchiveWaitsForItsSave)
{
    const QByteArray expected = save();
    archive.files.clear();
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    // Destroys the archive while its save may still be running. The file must nevertheless be
    // complete, and processing events afterwards shows that late notices to the destroyed object
    // do no harm.
    sounds.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(archive.files.value(QStringLiteral("out.snd")), expected);
}

TEST_F(SndFile, ASaveAsCopyKeepsTheBinding)
{
    save();
    sounds->at(1)->setItem({3, 3});
    // A copy neither rebinds the archive nor marks it unmodified: out.snd still lacks the change
    // to 3,3.
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("copy.snd"), KV::ProjectFile::CopyFlag, nullptr));
    EXPECT_EQ(sounds->fileName(), "out.snd");
    EXPECT_TRUE(sounds->isModified());

    Sounds copy = makeSounds();
    archive.files[QStringLiteral("x.snd")] = archive.files.value(QStringLiteral("copy.snd"));
    ASSERT_TRUE(copy->fromFile(archive, QStringLiteral("x.snd"), KV::ProjectFile::CopyFlag, nullptr));
    // Loading as a copy works the same way round: the sounds arrive modified and without a file
    // name, so they are not bound to x.snd.
    EXPECT_TRUE(copy->isModified());
    EXPECT_TRUE(copy->fileName().isEmpty());
}

// A save in place takes unedited samples back from the file instead of the cache, also after
// an earlier save moved them; bytes that changed there since are never written.
TEST(SndSource, SavesInPlaceKeepTheSamplesWhateverHappensToTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.snd"));
    KV::FileSystemArchive& files = *KV::FileSystemArchive::instance();
    // Opening for writing truncates the file, so a shorter array really leaves a shorter file. The
    // QFile closes at the end of the lambda, which flushes the bytes before the next load or save.
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QByteArray samples(4000, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char& c : samples)
        c = char(random.bounded(256));
    // The 4000 random bytes are split into sounds of 1000 and 3000, so samples read from a wrong
    // place will not match.
    const QByteArray original = sndOf({wav(format(1, 11025) + chunk("data", samples.left(1000))),
                                       wav(format(1, 11025) + chunk("data", samples.mid(1000)))});
    write(original);
    Sounds sounds = makeSounds();
    ASSERT_TRUE(sounds->fromFile(files, path, 0, nullptr));
    // The file being written is also the source of the samples, so the old bytes have to be read
    // before the new file replaces them.
    ASSERT_TRUE(sounds->toFile(files, path, 0, nullptr));
    EXPECT_TRUE(read() == original);

    MSound* first = sounds->at(0);
    // The first sound grows by 500 bytes, which moves the second one. The save after the next one
    // must therefore find unedited samples at their new offsets.
    first->setSampleData(first->sampleInformation(), samples.left(1500));
    ASSERT_TRUE(sounds->toFile(files, path, 0, nullptr));
    const QByteArray edited = read();
    ASSERT_TRUE(sounds->toFile(files, path, 0, nullptr));
    EXPECT_TRUE(read() == edited);

    // The damage is a file of equal length with other bytes, one cut off within the first sound's
    // samples, and an empty one. The first cannot be told by its size. After each, the save must
    // still write the right sounds.
    for (const QByteArray& damage : {QByteArray(edited.size(), 'g'), edited.left(600), QByteArray()}) {
        write(damage);
        ASSERT_TRUE(sounds->toFile(files, path, 0, nullptr));
        EXPECT_TRUE(read() == edited) << damage.size();
    }
    Sounds back = makeSounds();
    ASSERT_TRUE(back->fromFile(files, path, 0, nullptr));
    EXPECT_EQ(back->at(0)->sampleData(), samples.left(1500));
    EXPECT_EQ(back->at(1)->sampleData(), samples.mid(1000));
}
