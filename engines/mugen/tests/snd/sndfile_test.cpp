#include "snd/memoryarchive.h"
#include "media/msound.h"
#include "media/msounds.h"

#include "kv/project/simplemessages.h"
#include "kv/sound_editor/wav.h"
#include "support/kvtest.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

#include <memory>

namespace {

const char* const Fixtures[] = {
    "chars/sonic/sonic.snd", "chars/raptor/raptor.snd", "chars/ryuu/ryuu.snd",
    "data/common.snd", "data/3S/sf3ts_lifebars.snd", "data/3S/system.snd",
};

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

QStringList messages(const MSounds& sounds, KV::Message::Type type)
{
    QStringList out;
    const KV::Messages* list = sounds.fileMessages();
    for (int i = 0; i < list->count(type); ++i)
        out << list->at(unsigned(i), type).text;
    return out;
}

qint32 at32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<qint32>(bytes.constData() + offset);
}

void set32(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// The next offset of the last sub-header, walking the chain from offset 512.
qint32 lastNext(const QByteArray& bytes)
{
    qint32 position = 512;
    qint32 next = 0;
    for (qint32 i = 0; i < at32(bytes, 16) && position + 16 <= bytes.size(); ++i) {
        next = at32(bytes, position);
        position = next;
    }
    return next;
}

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

    QByteArray save()
    {
        EXPECT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
        return archive.files.value(QStringLiteral("out.snd"));
    }

    bool load(MSounds& target, const QByteArray& bytes)
    {
        archive.files[QStringLiteral("in.snd")] = bytes;
        return target.fromFile(archive, QStringLiteral("in.snd"), 0, nullptr);
    }

    MemoryArchive archive;
    Sounds sounds;
};

} // namespace

TEST(SndFixtures, EveryFixtureLoadsAndRoundTrips)
{
    MemoryArchive archive;
    for (const char* fixture : Fixtures) {
        SCOPED_TRACE(fixture);
        const QByteArray original = KVTest::readFile(KVTest::fixturePath(QString::fromLatin1(fixture)));
        ASSERT_FALSE(original.isEmpty());
        archive.files[QStringLiteral("a.snd")] = original;
        Sounds first = makeSounds();
        ASSERT_TRUE(first->fromFile(archive, QStringLiteral("a.snd"), 0, nullptr));
        EXPECT_GT(first->count(), 0u);
        EXPECT_EQ(first->version(), MSounds::Version4);
        EXPECT_FALSE(first->isModified());

        ASSERT_TRUE(first->toFile(archive, QStringLiteral("b.snd"), 0, nullptr));
        const QByteArray saved = archive.files.value(QStringLiteral("b.snd"));
        EXPECT_EQ(lastNext(saved), saved.size());

        Sounds second = makeSounds();
        ASSERT_TRUE(second->fromFile(archive, QStringLiteral("b.snd"), 0, nullptr));
        ASSERT_EQ(second->count(), first->count());
        for (unsigned i = 0; i < first->count(); ++i) {
            const MSound* a = first->at(i);
            const MSound* b = second->at(i);
            EXPECT_EQ(a->item(), b->item()) << i;
            EXPECT_EQ(a->sampleData(), b->sampleData()) << i;
            EXPECT_EQ(a->sampleInformation(), b->sampleInformation()) << i;
        }
        // The writer is deterministic: an unmodified archive saves to the same bytes.
        ASSERT_TRUE(second->toFile(archive, QStringLiteral("c.snd"), 0, nullptr));
        EXPECT_EQ(archive.files.value(QStringLiteral("c.snd")), saved);
        // Beyond the comment area, an original with plain 44-byte WAV images is rewritten as
        // it was; the others carry extra chunks (fact, LIST, smpl, 18-byte formats) that
        // the sample model does not keep.
        if (QByteArray(fixture) == "data/common.snd") {
            EXPECT_EQ(saved.left(24), original.left(24));
            EXPECT_EQ(saved.mid(512), original.mid(512));
        }
    }
}

TEST_F(SndFile, WriterProducesTheByteLayout)
{
    const QByteArray bytes = save();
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
    EXPECT_EQ(at32(bytes, 528 + 40), 3);
    EXPECT_EQ(bytes.mid(528 + 44, 3), QByteArray("\x10\x20\x30", 3));
    // second sub-file: a sound without samples is an empty WAV image
    const int second = 512 + 16 + 47;
    EXPECT_EQ(at32(bytes, second), bytes.size());
    EXPECT_EQ(at32(bytes, second + 4), 44);
    EXPECT_EQ(at32(bytes, second + 8), 2);
    EXPECT_EQ(at32(bytes, second + 12), 5);
    EXPECT_EQ(bytes.mid(second + 16, 4), "RIFF");

    QVector<MSounds::SoundData> none;
    QByteArray empty;
    QBuffer buffer(&empty);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(MSounds::toFile(&buffer, none, MSounds::Version4, nullptr));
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
    EXPECT_EQ(messages(*back, KV::Message::Error), QStringList{"Empty sound!"});
}

TEST_F(SndFile, AcceptsWhatTheReaderIgnores)
{
    QByteArray bytes = save();
    set32(bytes, 12, 0x12345678); // version word
    set32(bytes, 20, 4000);       // first sub-file offset
    Sounds back = makeSounds();
    ASSERT_TRUE(load(*back, bytes));
    EXPECT_EQ(back->count(), 2u);

    // a sub-header of length 0 is followed directly by the next one
    QByteArray direct = bytes.left(512);
    QByteArray first = bytes.mid(512, 16);
    set32(first, 0, 512 + 16);
    set32(first, 4, 0);
    direct += first + bytes.mid(512 + 16 + 47);
    set32(direct, 512 + 16, 512 + 16 + 16 + 44);
    ASSERT_TRUE(load(*back, direct));
    ASSERT_EQ(back->count(), 2u);
    EXPECT_TRUE(back->at(0)->isEmpty());
    EXPECT_EQ(back->at(1)->item(), (KV::SubItem{2, 5}));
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
        EXPECT_EQ(back->count(), 0u);
        EXPECT_EQ(back->fileMessages()->count(KV::Message::Error), 1);
    }
    Sounds back = makeSounds();
    EXPECT_FALSE(load(*back, valid.left(valid.size() - 1)));
    EXPECT_FALSE(back->fromFile(archive, QStringLiteral("missing.snd"), 0, nullptr));
    EXPECT_EQ(back->version(), MSounds::Version(0));
}

TEST_F(SndFile, TruncatedAndRandomFilesGiveErrorsNotCrashes)
{
    const QByteArray valid = save();
    Sounds back = makeSounds();
    for (int n = 0; n < valid.size(); ++n)
        EXPECT_FALSE(load(*back, valid.left(n))) << n;
    const QByteArray fixture = KVTest::readFile(KVTest::fixturePath(QStringLiteral("data/common.snd")));
    QRandomGenerator random(99);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = round % 2 ? fixture : valid;
        for (int f = 0; f < 1 + int(random.bounded(6)); ++f) {
            // hit the header and sub-headers more often than the samples
            const int at = round % 3 ? int(random.bounded(std::min(bytes.size(), 700)))
                                     : int(random.bounded(bytes.size()));
            bytes[at] = char(random.bounded(256));
        }
        if (round % 4 == 0)
            bytes.truncate(int(random.bounded(bytes.size())));
        load(*back, bytes);
        back->fromFile(archive, QStringLiteral("in.snd"), 0, nullptr);
    }
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(random.bounded(256));
    memcpy(noise.data(), "ElecbyteSnd", 12);
    EXPECT_FALSE(load(*back, noise));
}

TEST_F(SndFile, ASynchronousSaveMarksCleanOnlyWhenCommitted)
{
    EXPECT_TRUE(sounds->isModified());
    archive.failCommit = true;
    EXPECT_FALSE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    EXPECT_FALSE(sounds->isSaving());
    EXPECT_EQ(messages(*sounds, KV::Message::Error).last(), "Can't save \"out.snd\"!");

    archive.failCommit = false;
    EXPECT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    EXPECT_FALSE(sounds->isModified());
    EXPECT_EQ(sounds->fileName(), "out.snd");
}

TEST_F(SndFile, AsynchronousSaveMarksCleanOnlyWhenCommitted)
{
    archive.failCommit = true;
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    // a second save is refused while the first runs
    EXPECT_FALSE(sounds->toFile(archive, QStringLiteral("out.snd"), 0, nullptr));
    waitForCompletion(*sounds);
    EXPECT_FALSE(sounds->isSaving());
    EXPECT_TRUE(sounds->isModified());
    EXPECT_TRUE(sounds->fileName().isEmpty());
    EXPECT_EQ(messages(*sounds, KV::Message::Error).last(), "Can't save \"out.snd\"!");

    archive.failCommit = false;
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
    EXPECT_TRUE(sounds->isModified());
    waitForCompletion(*sounds);
    EXPECT_FALSE(sounds->isModified());
    EXPECT_EQ(sounds->fileName(), "out.snd");
    EXPECT_EQ(archive.commits, 1);
}

TEST_F(SndFile, EditsDuringAnAsynchronousSaveStayModifiedAndOutOfTheFile)
{
    const QByteArray expected = save();
    archive.files.clear();
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("out.snd"), KV::ProjectFile::AsyncFlag, nullptr));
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
    sounds.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(archive.files.value(QStringLiteral("out.snd")), expected);
}

TEST_F(SndFile, ASaveAsCopyKeepsTheBinding)
{
    save();
    sounds->at(1)->setItem({3, 3});
    ASSERT_TRUE(sounds->toFile(archive, QStringLiteral("copy.snd"), KV::ProjectFile::CopyFlag, nullptr));
    EXPECT_EQ(sounds->fileName(), "out.snd");
    EXPECT_TRUE(sounds->isModified());

    Sounds copy = makeSounds();
    archive.files[QStringLiteral("x.snd")] = archive.files.value(QStringLiteral("copy.snd"));
    ASSERT_TRUE(copy->fromFile(archive, QStringLiteral("x.snd"), KV::ProjectFile::CopyFlag, nullptr));
    EXPECT_TRUE(copy->isModified());
    EXPECT_TRUE(copy->fileName().isEmpty());
}
