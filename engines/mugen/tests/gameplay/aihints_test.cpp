// Learned AI data: the file's header checks, its tables, the statistics merges and saving.
#include "engine/gameplay/character/maihints.h"

#include "gameplay/charactertext.h"
#include "gameplay/damagedcopies.h"

#include "support/kvtest.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Engine::MAIHints;
using Engine::MAITable;
using Engine::MAIVector4;

// The defaults make a header that load accepts, so a test changes just the field it is about. The
// fields sit at fixed offsets: the magic at 0, the version at 12, the year at 16, the month at 18
// and the day at 19. The rest of the 64 bytes stays zero.
QByteArray header(const char* magic = "ElecbyteAIB", std::int32_t version = 0x100, std::uint16_t year = 2013,
                  std::uint8_t month = 8, std::uint8_t day = 11)
{
    QByteArray bytes(64, 0);
    // The terminator is copied too: 11 letters and the null fill the 12 bytes before the version.
    // A longer magic would be overwritten by the version written next.
    std::memcpy(bytes.data(), magic, std::strlen(magic) + 1);
    std::memcpy(bytes.data() + 12, &version, 4);
    std::memcpy(bytes.data() + 16, &year, 2);
    bytes[18] = char(month);
    bytes[19] = char(day);
    return bytes;
}

// One table list as the file stores it: a count of four bytes, then the tables themselves. For
// zero or a negative count the loop does not run and just the count is written, which the damaged
// files below use to announce -1 tables.
QByteArray tables(int count, int firstState = 100)
{
    QByteArray bytes(4, 0);
    std::memcpy(bytes.data(), &count, 4);
    for (int i = 0; i < count; ++i) {
        // Zeroed first, so that the bytes written depend on stateNo alone.
        MAITable table = {};
        table.stateNo = firstState + i;
        bytes.append(reinterpret_cast<const char*>(&table), sizeof table);
    }
    return bytes;
}

// Puts the bytes on disk, since load takes a path. The folder is removed with the object, so it
// has to live until load has returned.
class AIFile
{
public:
    explicit AIFile(const QByteArray& bytes) : m_path(m_dir.filePath("ai.cns").toLocal8Bit())
    {
        // The QFile is local, so the bytes are flushed and the file closed before the constructor
        // returns and a test loads it.
        QFile file(m_dir.filePath("ai.cns"));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    const char* path() const { return m_path.constData(); }

private:
    // Declared before m_path because members are initialised in this order and the path is built
    // from the folder.
    QTemporaryDir m_dir;
    QByteArray m_path;
};

struct HeaderCase
{
    QByteArray bytes;
    const char* message;
};

TEST(AIHints, HeaderChecks)
{
    // Each entry breaks one thing: 40 bytes of the 64, another last letter, a version one too
    // high, an older date and a date one day too late. The month and day are padded to two digits
    // in the message.
    const HeaderCase cases[] = {
        {header().left(40), "Error reading file header\n"},
        {header("ElecbyteAIC"), "Not an AI file\n"},
        {header("ElecbyteAIB", 0x101), "Incorrect AI version\n"},
        {header("ElecbyteAIB", 0x100, 2011, 4, 14), "Different MUGEN version for AI hints: 2011.04.14\n"},
        {header("ElecbyteAIB", 0x100, 2013, 8, 12), "Different MUGEN version for AI hints: 2013.08.12\n"},
    };
    for (const HeaderCase& c : cases) {
        AIFile file(c.bytes);
        MAIHints hints;
        Reports reports;
        EXPECT_FALSE(hints.load(file.path()));
        EXPECT_EQ(reports.errors(), c.message);
        EXPECT_FALSE(hints.hasTables());
    }
}

TEST(AIHints, LoadsTablesAndTheFixedBlock)
{
    // Two zero counts are a valid file. The fixed block then starts at 64 + 4 + 4 = 72, and
    // reading a 7 there shows that both counts were consumed.
    AIFile empty(header() + tables(0) + tables(0) + QByteArray(256, 7));
    MAIHints none;
    EXPECT_TRUE(none.load(empty.path()));
    EXPECT_EQ(none.fixedBlock[0], 7);

    // The first list becomes ground and the second air; different counts and state numbers would
    // reveal a swap.
    AIFile some(header() + tables(3) + tables(2, 600) + QByteArray(256, 0));
    MAIHints hints;
    ASSERT_TRUE(hints.load(some.path()));
    EXPECT_EQ(hints.ground->count(), 3u);
    EXPECT_EQ(hints.air->count(), 2u);
    EXPECT_GE(hints.air->find(0, 601), 0);

    // The cut leaves 64 + 4 + 2408 + 100 = 2576 bytes: the count still says three while the data
    // stops inside the tables, with no air list and no fixed block after it.
    AIFile truncated((header() + tables(3)).left(64 + 4 + 1204 * 2 + 100));
    MAIHints cut;
    EXPECT_FALSE(cut.load(truncated.path()));
    EXPECT_FALSE(MAIHints().load("/nonexistent/ai.cns"));
}

TEST(AIHints, EightyOneTablesDoNotFit)
{
    // One more than the 80 tables a list may hold. The file is complete otherwise, so the refusal
    // can come from the number alone.
    AIFile file(header() + tables(81) + tables(0) + QByteArray(256, 0));
    MAIHints hints;
    Reports reports;
    EXPECT_FALSE(hints.load(file.path()));
    EXPECT_EQ(reports.errors(), "Out of AI learning space\n");
}

TEST(AIHints, StatisticsMerge)
{
    // A new sample counts for one twentieth: 0.95 * 20 + 0.05 * 10 = 19.5. The minimum drops from
    // 15 to the sample, while the maximum of 25 stays because 10 does not exceed it.
    MAIVector4 mean = {20, 15, 25, 0};
    mean.update(MAIVector4::sample(10));
    EXPECT_FLOAT_EQ(mean.mean, 19.5f);
    EXPECT_EQ(mean.min, 10);
    EXPECT_EQ(mean.max, 25);
    EXPECT_FLOAT_EQ(mean.spread, 0.05f * 20);
}

TEST(AIHints, TableMergeTakesTheKindsAsked)
{
    MAITable mine = {};
    MAITable theirs = {};
    // All three forms get the same duration, so the zeros left in two of them after the merge show
    // that just the kind asked for was taken.
    for (int form = 0; form < 3; ++form)
        theirs.forms[form].duration = MAIVector4::sample(12);
    theirs.inputCount = 1;
    theirs.inputs[0].key = 5;
    theirs.attackReach.left.mean = 3;
    theirs.hitFlags = 4;
    mine.update(&theirs, MAITable::Guarded);
    EXPECT_FLOAT_EQ(mine.forms[MAITable::NoContact].duration.mean, 0);
    // A form without data takes the sample whole: 12, not the 0.6 that a step of one twentieth
    // from zero would give.
    EXPECT_FLOAT_EQ(mine.forms[MAITable::Guarded].duration.mean, 12);
    EXPECT_FLOAT_EQ(mine.forms[MAITable::Hit].duration.mean, 0);
    EXPECT_EQ(mine.inputCount, 1);
    // The -1 here and in hitFlags is neither side's value: both tables hold 0 in stateInfo[1], and
    // hitFlags is 0 in one and 4 in the other.
    EXPECT_EQ(mine.stateInfo[1], -1);
    EXPECT_EQ(mine.hitFlags, -1);
    // Merging the same table again must recognise the input with key 5 as known instead of
    // appending it a second time.
    mine.update(&theirs, MAITable::Guarded);
    EXPECT_EQ(mine.inputCount, 1);
}

TEST(AIHints, SavingWritesNothingAndSucceeds)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("learned.cns").toLocal8Bit();
    MAIHints hints;
    // The tables are set up first, so the missing file below cannot be put down to an object that
    // was never initialised.
    ASSERT_TRUE(hints.init(80));
    EXPECT_TRUE(hints.save(path.constData()));
    EXPECT_FALSE(QFile::exists(dir.filePath("learned.cns")));
}

TEST(AIHints, RealFiles)
{
    MAIHints syo;
    ASSERT_TRUE(syo.load(KVTest::corpusPath("chars/Syo Kirishima/aistate.cns").toLocal8Bit().constData()));
    EXPECT_EQ(syo.ground->count(), 32u);
    EXPECT_EQ(syo.air->count(), 6u);
    // A successful load does not imply tables: this file is accepted and has none. Callers have to
    // ask hasTables before they use ground or air, as the damage test below does.
    MAIHints scrooge;
    EXPECT_TRUE(scrooge.load(KVTest::corpusPath("chars/scrooge/ascrooge.cns").toLocal8Bit().constData()));
    EXPECT_FALSE(scrooge.hasTables());
}

// Counts that no file could hold, every truncation of a real file's table area and damaged
// copies of it: loaded or refused, never read past the file.
TEST(AIHints, DamagedFilesLoadOrFail)
{
    // The counts are -1, 0x7fffffff, -5 in the second list and 0x40000000 in the second list. The
    // last one is chosen for its product: times a table size divisible by 4 it is zero in 32 bits,
    // so a length check done in that width would pass. The explicit length 4 is needed because
    // that literal contains nulls.
    std::vector<QByteArray> files = {
        header() + tables(-1),
        header() + tables(0).replace(0, 4, "\xff\xff\xff\x7f", 4),
        header() + tables(1) + tables(-5),
        header() + tables(2) + tables(0).replace(0, 4, "\x00\x00\x00\x40", 4),
    };
    const QByteArray real = KVTest::readFile(KVTest::corpusPath("chars/Syo Kirishima/aistate.cns"));
    // Without this an unreadable file would leave the loops below with nothing to cut or damage,
    // and the test would pass on the four made files alone.
    ASSERT_FALSE(real.isEmpty());
    // Starts with the empty file. The odd step moves the cut to a different place within the
    // fields each time.
    for (int length = 0; length < real.size(); length += 97)
        files.push_back(real.left(length));
    for (const QByteArray& damaged : GameplayTest::damagedCopies(real, 32))
        files.push_back(damaged);
    for (std::size_t i = 0; i < files.size(); ++i) {
        AIFile file(files[i]);
        MAIHints hints;
        Reports reports;
        // Refusal is a valid outcome here, so the lists are looked at only after both checks have
        // passed.
        if (hints.load(file.path()) && hints.hasTables()) {
            EXPECT_LE(hints.ground->count(), 80u) << i;
            EXPECT_LE(hints.air->count(), 80u) << i;
        }
    }
}

} // namespace
