/*
 * Drives the stream caches through their common interface: items are added, given content as plain
 * data, encoded data or a slice of a larger array, then read back, compared and searched for. One
 * parameterized suite runs the same tests on the memory and the disk kind; further tests cover the
 * choice of a kind, slice offsets on disk, items backed by single files and an archive loaded in
 * the background. Stored content may be packed later on the global thread pool, so tests that
 * check the state after packing first wait for that pool. Caches are held by a pointer that clears
 * them before releasing them.
 */
#include "support/nullinterface.h"

#include "kv/cache/asyncfilecache.h"
#include "kv/cache/crc.h"
#include "kv/cache/diskcache.h"
#include "kv/cache/diskitem.h"
#include "kv/cache/filecache.h"
#include "kv/cache/packedcache.h"
#include "kv/cache/streamcachedata.h"
#include "kv/core/names.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

using KV::StreamCache;

// Format 1 stores the bytes reversed; format 2 cannot be encoded.
class ReversingCodec : public KV::FileCache::FileCodec
{
public:
    bool decode(unsigned format, void*, const QByteArray& input, QByteArray& output) const override
    {
        return transform(format, input, output);
    }
    bool encode(unsigned format, void*, const QByteArray& input, QByteArray& output) const override
    {
        return transform(format, input, output);
    }
    unsigned format(const QString& suffix) const override
    {
        // Suffix rev gives format 1 and all others 3, which transform reverses as well, since it
        // refuses only 2.
        return suffix == QLatin1String("rev") ? 1 : 3;
    }

private:
    // Reversing twice restores the input, so one body serves both directions: "abc" is stored as
    // "cba" and read as "abc". When the format is refused, output is left as it was.
    static bool transform(unsigned format, const QByteArray& input, QByteArray& output)
    {
        if (format == 2)
            return false;
        output = input;
        // The assignment above only shares the data; the non-const begin detaches output, so the
        // reversal does not reach the caller's input.
        std::reverse(output.begin(), output.end());
        return true;
    }
};

// clear runs while the cache is still held, so tests may leave items unreleased. unique_ptr skips
// the deleter for a null pointer, so the result of a refused instance call can be held as well.
struct CacheReleaser {
    void operator()(StreamCache* cache) const
    {
        cache->clear();
        cache->release();
    }
};
using CachePtr = std::unique_ptr<StreamCache, CacheReleaser>;

// Overwrites every seventh byte with the low 8 bits of its index, so that misplaced bytes show up:
// content('a', 10) holds 0 at index 0, 7 at index 7 and 'a' elsewhere. Equal arguments give equal
// bytes, so tests rebuild the expected content instead of keeping it. Size 0 gives an empty array.
QByteArray content(char fill, int size)
{
    QByteArray bytes(size, fill);
    for (int i = 0; i < size; i += 7)
        bytes[i] = char(i);
    return bytes;
}

// The item comes back with a reference count of 1, which the test either releases or leaves to the
// clear in CacheReleaser. A failed store is reported with EXPECT, because ASSERT needs a function
// that returns void.
StreamCache::Item* addWith(StreamCache* cache, const QByteArray& bytes, unsigned format = 0)
{
    StreamCache::Item* item = cache->addItem(QVariant());
    EXPECT_TRUE(item->setData(bytes, format, nullptr, 0));
    return item;
}

// The packed kinds behave alike.
class PackedCacheTest : public ::testing::TestWithParam<StreamCache::Type>
{
protected:
    // gtest builds a new fixture for each test, so no items carry over from one test or kind to
    // the next.
    CachePtr cache{StreamCache::instance(new ReversingCodec, GetParam())};
};

TEST_P(PackedCacheTest, RoundTripsContentAndKeepsRawContentCompressed)
{
    ASSERT_EQ(cache->type(), GetParam());
    const QByteArray bytes = content('a', 100000);
    StreamCache::Item* item = addWith(cache.get(), bytes);
    EXPECT_EQ(item->data(), bytes);
    // Had the codec run for format 0, these bytes would come back reversed.
    EXPECT_EQ(item->rawData(), bytes);
    EXPECT_EQ(item->format(), 0u);
    EXPECT_EQ(item->size(), bytes.size());
    EXPECT_EQ(item->crc(), CRC32(bytes.constData(), bytes.size()));
}

TEST_P(PackedCacheTest, CodecFormatsAreStoredEncodedAndReadDecoded)
{
    const QByteArray bytes = content('b', 5000);
    StreamCache::Item* item = addWith(cache.get(), bytes, 1);
    EXPECT_EQ(item->format(), 1u);
    EXPECT_EQ(item->data(), bytes);
    // The crc is that of the decoded bytes, not of the reversed ones in store. This is what allows
    // items of different formats to be matched.
    EXPECT_EQ(item->crc(), CRC32(bytes.constData(), bytes.size()));

    // A failed encoding changes nothing.
    EXPECT_FALSE(item->setData(content('c', 10), 2, nullptr, 0));
    EXPECT_EQ(item->format(), 1u);
    EXPECT_EQ(item->data(), bytes);
}

TEST_P(PackedCacheTest, FindSharesEqualContent)
{
    const QByteArray bytes = content('d', 3000);
    // Of the same size as bytes, so that a match by size alone would return the wrong item.
    StreamCache::Item* other = addWith(cache.get(), content('e', 3000));
    StreamCache::Item* item = addWith(cache.get(), bytes, 1);
    EXPECT_EQ(cache->find(bytes, nullptr), item);
    // The item passed second is left out of the search, so an owner can ask whether another item
    // holds its content.
    EXPECT_EQ(cache->find(bytes, item), nullptr);
    EXPECT_EQ(cache->find(content('f', 3000), nullptr), nullptr);

    // Of two equal items the first in list order is found.
    StreamCache::Item* twin = addWith(cache.get(), bytes);
    EXPECT_EQ(cache->find(bytes, nullptr), item);
    EXPECT_EQ(cache->find(bytes, item), twin);

    // Once released, an item is out of the list and out of the index.
    item->release();
    EXPECT_EQ(cache->find(bytes, nullptr), twin);
    twin->release();
    EXPECT_EQ(cache->find(bytes, nullptr), nullptr);
    other->release();
}

TEST_P(PackedCacheTest, EmptyContentNeverMatches)
{
    StreamCache::Item* empty = addWith(cache.get(), QByteArray());
    EXPECT_EQ(cache->find(QByteArray(), nullptr), nullptr);
    StreamCache::Item* alsoEmpty = addWith(cache.get(), QByteArray());
    // Two separate empty items count as different, while an item equals itself even when empty.
    EXPECT_FALSE(cache->isEqual(empty, alsoEmpty));
    EXPECT_TRUE(cache->isEqual(empty, empty));
}

TEST_P(PackedCacheTest, ComparesItemsByCrcThenContent)
{
    const QByteArray bytes = content('g', 2000);
    StreamCache::Item* raw = addWith(cache.get(), bytes);
    StreamCache::Item* encoded = addWith(cache.get(), bytes, 1);
    StreamCache::Item* different = addWith(cache.get(), content('h', 2000));
    // Format 0 and format 1 hold different stored bytes here, so this is true only if the decoded
    // content is compared.
    EXPECT_TRUE(cache->isEqual(raw, encoded));
    EXPECT_FALSE(cache->isEqual(raw, different));

    const unsigned crc = CRC32(bytes.constData(), bytes.size());
    EXPECT_TRUE(cache->isEqual(encoded, bytes, crc));
    // Both the crc and the bytes have to match: one flipped bit in the crc is enough for a no, and
    // so are the wrong bytes with the right crc in the next check.
    EXPECT_FALSE(cache->isEqual(encoded, bytes, crc ^ 1));
    EXPECT_FALSE(cache->isEqual(encoded, QByteArray(), crc));

    // A crc passed in by the owner that was never computed is computed on demand.
    StreamCache::Item* unknown = cache->addItem(QVariant());
    QByteArray stored;
    // setRawData takes bytes that are already encoded, so the test does the encoding that setData
    // would do.
    ReversingCodec().encode(1, nullptr, bytes, stored);
    ASSERT_TRUE(unknown->setRawData(stored, 1, nullptr, 0));
    // 0 stands for a crc not known yet: it was passed as the last argument above, and crc reports
    // it without computing one.
    EXPECT_EQ(unknown->crc(), 0u);
    EXPECT_TRUE(cache->isEqual(unknown, raw));
    // The comparison had to decode the content for its crc, and the item keeps the result.
    EXPECT_EQ(unknown->crc(), crc);
}

TEST_P(PackedCacheTest, FindComputesMissingCrcs)
{
    const QByteArray bytes = content('i', 700);
    StreamCache::Item* item = cache->addItem(QVariant());
    QByteArray stored;
    ReversingCodec().encode(1, nullptr, bytes, stored);
    ASSERT_TRUE(item->setRawData(stored, 1, nullptr, 0));
    ASSERT_EQ(item->crc(), 0u);
    // The item cannot be skipped for its crc of 0: unless find computes the crc from the decoded
    // content, the match is missed.
    EXPECT_EQ(cache->find(bytes, nullptr), item);
    EXPECT_NE(item->crc(), 0u);
}

TEST_P(PackedCacheTest, ClearDeletesEveryItem)
{
    // The extra reference does not keep this item in the cache: clear empties it whatever the
    // counts are.
    addWith(cache.get(), content('j', 100))->addRef();
    addWith(cache.get(), content('k', 100));
    cache->clear();
    EXPECT_EQ(cache->find(content('j', 100), nullptr), nullptr);
}

TEST_P(PackedCacheTest, ReadsFromOtherThreads)
{
    const QByteArray first = content('l', 40000);
    const QByteArray second = content('m', 50000);
    StreamCache::Item* a = addWith(cache.get(), first);
    StreamCache::Item* b = addWith(cache.get(), second);
    // Each of the two items is read by four threads, so reads of one item overlap as well as reads
    // of different ones.
    const std::vector<StreamCache::Item*> items{a, b, a, b, a, b, a, b};
    // Sized before the threads start, and each thread writes only its own slot, so no lock is
    // needed. The results are compared only after all threads are joined.
    std::vector<QByteArray> read(items.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < items.size(); ++i)
        threads.emplace_back([&, i] { read[i] = items[i]->data(); });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(read[i], i % 2 ? second : first);
}

// Raw content given without its crc: the memory kind takes the identity and the packing
// later, on the pool, and must give the same answers meanwhile and after.
TEST_P(PackedCacheTest, RawContentWithoutCrcIsFoundAndComparedAtOnce)
{
    const QByteArray bytes = content('n', 30000);
    StreamCache::Item* item = cache->addItem(QVariant());
    ASSERT_TRUE(item->setRawData(bytes, 0, nullptr, 0));
    EXPECT_EQ(item->data(), bytes);
    // Nothing has waited for the pool yet, so the item must be found whether or not its packing
    // has begun.
    EXPECT_EQ(cache->find(bytes, nullptr), item);
    EXPECT_EQ(item->crc(), CRC32(bytes.constData(), bytes.size()));
    EXPECT_TRUE(cache->isEqual(item, bytes, item->crc()));
    // Once the pool is idle the packing is over, and the same questions are asked again of the
    // packed content.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(item->data(), bytes);
    EXPECT_EQ(item->crc(), CRC32(bytes.constData(), bytes.size()));
}

// Content replaced, items released and the cache ended while packing runs: every item
// reads what it was given last, and nothing is touched after it is gone.
TEST_P(PackedCacheTest, PackingFollowsReplacementsAndReleases)
{
    std::vector<StreamCache::Item*> items;
    for (int i = 0; i < 200; ++i) {
        StreamCache::Item* item = cache->addItem(QVariant());
        // Three stores in a row can overtake the packing of an earlier one. Item 7 gets the fills
        // 'r', 's' and 't', each with 5007 bytes, and must read back 't', which is 'r' + 7 % 5.
        for (char fill : {'p', 'q', 'r'})
            ASSERT_TRUE(item->setRawData(content(char(fill + i % 5), 5000 + i), 0, nullptr, 0));
        items.push_back(item);
    }
    // Half of the items go while their content may still be queued or in the hands of a packer.
    for (size_t i = 0; i < items.size(); i += 2)
        items[i]->release();
    // Read once with packing possibly under way and once more after the pool is idle; both must
    // give the last content stored.
    for (size_t i = 1; i < items.size(); i += 2)
        EXPECT_EQ(items[i]->data(), content(char('r' + i % 5), int(5000 + i))) << i;
    QThreadPool::globalInstance()->waitForDone();
    for (size_t i = 1; i < items.size(); i += 2)
        EXPECT_EQ(items[i]->data(), content(char('r' + i % 5), int(5000 + i))) << i;

    CachePtr ended(StreamCache::instance(nullptr, GetParam()));
    for (int i = 0; i < 100; ++i)
        ended->addItem(QVariant())->setRawData(content('s', 20000), 0, nullptr, 0);
    // No wait for the pool comes before this, so clear and release meet packing that may still be
    // running.
    ended.reset();
}

// Items stored again while they are being packed and released right after: several packers
// run at once, and none may still pack an item that is gone.
TEST_P(PackedCacheTest, ContentStoredAgainWhilePackingIsPackedOnceAtATime)
{
    // Much larger than the 1000 bytes of the other item, so its packing lasts longer and is more
    // likely to be met by the second store and the release.
    const QByteArray large = content('a', 300000);
    for (int round = 0; round < 100; ++round) {
        StreamCache::Item* item = cache->addItem(QVariant());
        StreamCache::Item* other = cache->addItem(QVariant());
        ASSERT_TRUE(item->setRawData(large, 0, nullptr, 0));
        ASSERT_TRUE(other->setRawData(content('b', 1000), 0, nullptr, 0));
        // Gives a packer time to take up the first content before the same item is stored again.
        QThread::usleep(200);
        ASSERT_TRUE(item->setRawData(large, 0, nullptr, 0));
        // The pause grows from 0 to 5700 microseconds over 20 rounds and then starts over, so the
        // releases fall at different stages of the packing.
        QThread::usleep(round % 20 * 300);
        item->release();
        other->release();
    }
    QThreadPool::globalInstance()->waitForDone();
}

// Slices of one array are stored without a copy of them where content is packed later: each
// reads its own bytes before and after the packing, what was read before it outlives the
// array, an encoded slice is kept as a copy, and a slice outside the array is refused.
TEST_P(PackedCacheTest, SlicesReadTheirOwnBytesWhateverBecomesOfTheArray)
{
    QByteArray whole = content('w', 90000);
    // These are copies, so they stay valid when whole is dropped. 30000 is not a multiple of 7, so
    // the index bytes of content start at 0, 2 and 4 in the three slices, and a slice read from a
    // wrong offset would not match.
    const QByteArray expected[] = {whole.mid(0, 30000), whole.mid(30000, 30000), whole.mid(60000)};
    std::vector<StreamCache::Item*> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(cache->addItem(QVariant()));
        ASSERT_TRUE(items.back()->setRawSlice(whole, 30000 * i, 30000, 0, nullptr, 0));
    }
    StreamCache::Item* encoded = cache->addItem(QVariant());
    ASSERT_TRUE(encoded->setRawSlice(whole, 5, 100, 1, nullptr, 0));
    // Taken before the wait below, so it may still refer to the shared array when the item's
    // content is packed.
    const QByteArray early = items[1]->rawData();
    // From here on the test no longer holds the array; the items have to keep it alive for as long
    // as they read from it.
    whole = QByteArray();
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i]->data(), expected[i]) << i;
        EXPECT_EQ(items[i]->crc(), CRC32(expected[i].constData(), expected[i].size())) << i;
    }
    EXPECT_EQ(early, expected[1]);
    // rawData returns the slice as it was handed in; data would return it reversed, because it is
    // marked as format 1.
    EXPECT_EQ(encoded->rawData(), expected[0].mid(5, 100));

    StreamCache::Item* item = cache->addItem(QVariant());
    // Offset 1 plus the full length of 30000 ends one byte past the array. Offset 0 with the same
    // length, the last case below, just fits.
    EXPECT_FALSE(item->setRawSlice(expected[0], 1, expected[0].size(), 0, nullptr, 0));
    EXPECT_FALSE(item->setRawSlice(expected[0], -1, 2, 0, nullptr, 0));
    EXPECT_FALSE(item->setRawSlice(expected[0], 0, -1, 0, nullptr, 0));
    EXPECT_TRUE(item->setRawSlice(expected[0], 0, expected[0].size(), 0, nullptr, 0));
    EXPECT_EQ(item->data(), expected[0]);
}

// Kept slices stay views of their array, unpacked and without identity until asked, and read
// their own bytes; content stored over one is packed as any, letting the array go. A slice
// outside the array is refused.
TEST_P(PackedCacheTest, KeptSlicesStayViewsUntilReplaced)
{
    QByteArray whole = content('k', 90000);
    const QByteArray expected[] = {whole.mid(0, 30000), whole.mid(30000, 30000)};
    std::vector<StreamCache::Item*> items;
    for (int i = 0; i < 2; ++i) {
        items.push_back(cache->addItem(QVariant()));
        ASSERT_TRUE(items.back()->keepSlice(whole, 30000 * i, 30000));
    }
    QThreadPool::globalInstance()->waitForDone();
    // isDetached is true only when nobody else shares the array, so false means that the items
    // still refer to it.
    EXPECT_FALSE(whole.isDetached()) << "nothing packed the slices";
    // A kept slice has no crc until something such as the find below needs one.
    EXPECT_EQ(items[0]->crc(), 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(items[size_t(i)]->size(), 30000) << i;
        EXPECT_EQ(items[size_t(i)]->data(), expected[i]) << i;
    }
    EXPECT_EQ(cache->find(expected[1]), items[1]) << "found by the identity taken when asked";

    for (StreamCache::Item* item : items)
        ASSERT_TRUE(item->setRawData(content('r', 500), 0, nullptr, 0));
    QThreadPool::globalInstance()->waitForDone();
    // Both slices are replaced, so the test is again the only holder of the array.
    EXPECT_TRUE(whole.isDetached());
    EXPECT_EQ(items[0]->data(), content('r', 500));

    // 89999 + 2 is 90001, one byte past the end. A refused slice leaves the earlier content in
    // place, as the last check shows.
    EXPECT_FALSE(items[0]->keepSlice(whole, 89999, 2));
    EXPECT_FALSE(items[0]->keepSlice(whole, -1, 2));
    EXPECT_EQ(items[0]->data(), content('r', 500));
}

// Content stored while a batch is open stays unpacked until the batch closes, then packs: the
// slices keep the array they view shared exactly until then.
TEST(PackingBatch, ContentStoredWhileOneIsOpenIsPackedOnceItCloses)
{
    CachePtr cache{StreamCache::instance(nullptr, StreamCache::Memory)};
    QByteArray whole = content('w', 90000);
    std::vector<StreamCache::Item*> items;
    {
        // The batch closes when this object is destroyed at the end of the block, so the block
        // sets how long packing is held back.
        const KV::PackingBatch batch(cache.get());
        for (int i = 0; i < 3; ++i) {
            items.push_back(cache->addItem(QVariant()));
            ASSERT_TRUE(items.back()->setRawSlice(whole, 30000 * i, 30000, 0, nullptr, 0));
        }
        // Time enough for packers to have run, had they been woken.
        QThread::msleep(100);
        EXPECT_FALSE(whole.isDetached());
    }
    QThreadPool::globalInstance()->waitForDone();
    // Packed content no longer needs the array, so with all three slices packed the test is its
    // only holder.
    EXPECT_TRUE(whole.isDetached());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(items[size_t(i)]->data(), whole.mid(30000 * i, 30000)) << i;

    // A cache that packs at once takes a batch as if there were none.
    CachePtr disk{StreamCache::instance(nullptr, StreamCache::Disk)};
    // Declared after disk and therefore destroyed before it, so the batch closes while its cache
    // still exists.
    const KV::PackingBatch batch(disk.get());
    EXPECT_EQ(addWith(disk.get(), whole)->data(), whole);
}

// The file kind is left out, as its items need a file to stand on; it has its own fixture below.
INSTANTIATE_TEST_SUITE_P(Kinds, PackedCacheTest,
                         ::testing::Values(StreamCache::Memory, StreamCache::Disk));

TEST(StreamCacheInstance, MakesTheKindAsked)
{
    const struct {
        StreamCache::Type asked;
        // An int, so that it can hold -1 beside the kinds.
        int made; // -1: none
    } cases[] = {
        {StreamCache::Configured, StreamCache::Disk}, // no global interface in tests
        {StreamCache::Memory, StreamCache::Memory},
        {StreamCache::Disk, StreamCache::Disk},
        {StreamCache::Files, StreamCache::Files},
        {StreamCache::Type(4), -1},
    };
    for (const auto& c : cases) {
        CachePtr cache(StreamCache::instance(new ReversingCodec, c.asked));
        if (c.made < 0) {
            EXPECT_EQ(cache, nullptr);
            // There is no cache to ask for a type or codec here.
            continue;
        }
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->type(), c.made);
        EXPECT_NE(cache->codec(), nullptr);
    }
    // A file cache only keeps a file codec.
    class PlainCodec : public StreamCache::Codec
    {
        bool decode(unsigned, void*, const QByteArray&, QByteArray&) const override { return false; }
        bool encode(unsigned, void*, const QByteArray&, QByteArray&) const override { return false; }
    };
    // PlainCodec is a StreamCache::Codec but no FileCodec, so the cache is made all the same, only
    // without a codec.
    CachePtr files(StreamCache::instance(new PlainCodec, StreamCache::Files));
    EXPECT_EQ(files->codec(), nullptr);
}

TEST(StreamCacheInstance, ConfiguredKindFollowsTheCacheTypeOption)
{
    struct CacheTypeInterface : KVTest::NullInterface {
        // Registers itself as the global interface, which gives the Configured kind an option to
        // read.
        CacheTypeInterface() { setGlobalInterface(this); }
        QVariant option(const QString& key, const QVariant& defaultValue) const override
        {
            // Other options keep their defaults, so only the cache type varies between the cases.
            return key == QLatin1String(KV::Names::cacheType) ? QVariant(cacheType) : defaultValue;
        }
        int cacheType = 0;
    };
    CacheTypeInterface ui;
    for (const auto& c : {std::make_pair(0, StreamCache::Memory), std::make_pair(1, StreamCache::Memory),
                          std::make_pair(2, StreamCache::Disk)}) {
        // Set before instance is called, because the kind is chosen when the cache is made: 0 and
        // 1 give the memory kind, 2 the disk kind.
        ui.cacheType = c.first;
        CachePtr cache(StreamCache::instance(nullptr, StreamCache::Configured));
        EXPECT_EQ(cache->type(), c.second) << c.first;
    }
}

TEST(DiskCache, SlicesMoveWhenAnItemGrowsOrShrinks)
{
    CachePtr cache(StreamCache::instance(nullptr, StreamCache::Disk));
    const QByteArray a = content('a', 1000), b = content('b', 80000), c = content('c', 3000);
    // The unchecked casts hold because the cache was asked for as the disk kind, whose items are
    // DiskItem objects.
    auto* first = static_cast<KV::DiskItem*>(addWith(cache.get(), a));
    auto* second = static_cast<KV::DiskItem*>(addWith(cache.get(), b));
    auto* third = static_cast<KV::DiskItem*>(addWith(cache.get(), c));
    const qint64 secondOffset = second->offset();
    const qint64 thirdOffset = third->offset();
    EXPECT_EQ(first->offset(), 0);

    // Incompressible content, longer than the move buffer, so the slice really grows.
    QByteArray longer(200000, Qt::Uninitialized);
    for (int i = 0; i < longer.size(); ++i)
        longer[i] = char((i * 2654435761u) >> 13);
    ASSERT_TRUE(first->setData(longer, 0, nullptr, 0));
    // The first slice outgrows its place, so the ones behind it move up; their bytes must move
    // with their offsets, which the reads below check.
    EXPECT_GT(second->offset(), secondOffset);
    EXPECT_GT(third->offset(), thirdOffset);
    EXPECT_EQ(first->data(), longer);
    EXPECT_EQ(second->data(), b);
    EXPECT_EQ(third->data(), c);

    // Stored empty, the first item gives up its slice and the others move back.
    ASSERT_TRUE(first->setData(QByteArray(), 0, nullptr, 0));
    // An offset of -1 marks an item without a slice. The second item now comes first and so starts
    // at 0.
    EXPECT_EQ(first->offset(), -1);
    EXPECT_EQ(second->offset(), 0);
    EXPECT_EQ(second->data(), b);
    EXPECT_EQ(third->data(), c);
    EXPECT_TRUE(first->data().isEmpty());
}

TEST(StreamCacheData, CreatesAndSwapsItemsOfOneCache)
{
    struct Data : KV::StreamCacheData {
        // Data has to be made with new, because it deletes itself.
        void deleteThis() override { delete this; }
    };
    CachePtr one(StreamCache::instance(nullptr, StreamCache::Memory));
    CachePtr two(StreamCache::instance(nullptr, StreamCache::Memory));
    auto* data = new Data;
    StreamCache::Item* created = data->createItem(one.get(), QVariant());
    ASSERT_TRUE(created->setData(content('x', 10), 0, nullptr, 0));
    EXPECT_EQ(data->item(), created);
    EXPECT_EQ(one->find(content('x', 10), nullptr), created);

    StreamCache::Item* foreign = addWith(two.get(), content('y', 10));
    data->itemSwap(foreign);
    // An item of another cache is refused: data keeps its own item, and no reference to the
    // foreign one is taken.
    EXPECT_EQ(data->item(), created);
    EXPECT_EQ(foreign->refCount(), 1);

    StreamCache::Item* shared = addWith(one.get(), content('z', 10));
    data->itemSwap(shared);
    EXPECT_EQ(data->item(), shared);
    // One reference is the test's own from addWith, the other is held by data.
    EXPECT_EQ(shared->refCount(), 2);
    // The replaced item lost its last reference and left the cache.
    EXPECT_EQ(one->find(content('x', 10), nullptr), nullptr);

    // Gives up the reference data holds on its item, which leaves the test's own.
    data->release();
    EXPECT_EQ(shared->refCount(), 1);
    shared->release();
    foreign->release();
}

class FileCacheTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs without its directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the bytes to a file in the temporary directory and adds an item for it. The file is
    // closed first, so the content is on disk, not in a write buffer, when the cache looks at it.
    KV::FileCache::Item* itemOf(const QString& name, const QByteArray& bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const KV::FileCache::ItemInfo info{path(name), nullptr};
        return static_cast<KV::FileCache::Item*>(cache->addItem(QVariant::fromValue(info)));
    }

    // Declared before cache and so destroyed after it: the cache lets go of its files before the
    // directory is deleted.
    QTemporaryDir dir;
    CachePtr cache{StreamCache::instance(new ReversingCodec, StreamCache::Files)};
};

TEST_F(FileCacheTest, ItemsReadTheirFileInItsFormat)
{
    const QByteArray stored = content('s', 300);
    KV::FileCache::Item* item = itemOf(QStringLiteral("one.rev"), stored);
    // The format comes from the suffix of the file name, through the codec's format method.
    EXPECT_EQ(item->format(), 1u);
    EXPECT_EQ(item->size(), stored.size());
    EXPECT_EQ(item->crc(), 0u);
    EXPECT_EQ(item->rawData(), stored);
    QByteArray decoded;
    ReversingCodec().decode(1, nullptr, stored, decoded);
    // The search is made with decoded content, so the reversed bytes find the item, although its
    // crc was still 0.
    EXPECT_EQ(cache->find(decoded, nullptr), item);
}

TEST_F(FileCacheTest, RawFormatIsRefusedAndLeavesTheFileAlone)
{
    const QByteArray stored = content('t', 50);
    KV::FileCache::Item* item = itemOf(QStringLiteral("two.rev"), stored);
    // The rev suffix stands for format 1, so bytes stored as format 0 would be decoded wrongly
    // when read back.
    EXPECT_FALSE(item->setRawData(content('u', 20), 0, nullptr, 0));
    EXPECT_EQ(item->rawData(), stored);

    EXPECT_TRUE(item->setRawData(content('v', 20), 1, nullptr, 0));
    EXPECT_EQ(item->rawData(), content('v', 20));
}

TEST_F(FileCacheTest, RenameFollowsTheFileOnlyWhenItMoves)
{
    KV::FileCache::Item* item = itemOf(QStringLiteral("three.rev"), "abc");
    const QString old = item->fileName();
    // The target folder does not exist, so the move fails. The item must keep its old name, or it
    // could no longer read its file.
    EXPECT_FALSE(item->rename(path(QStringLiteral("missing/folder/three.rev"))));
    EXPECT_EQ(item->fileName(), old);
    EXPECT_EQ(item->rawData(), "abc");

    const QString renamed = path(QStringLiteral("renamed.rev"));
    EXPECT_TRUE(item->rename(renamed));
    EXPECT_EQ(item->fileName(), renamed);
    EXPECT_EQ(item->rawData(), "abc");

    EXPECT_TRUE(item->remove());
    EXPECT_FALSE(QFile::exists(renamed));
    EXPECT_TRUE(item->rawData().isEmpty());
}

TEST(AsyncFileCache, LoadsSlicesOfTheArchiveInTheBackground)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("archive.bin"));
    const QByteArray head = content('h', 4000), body = content('b', 9000);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(head + body);
    file.close();

    // Wraps a memory cache, which takes the loaded slices; type answers with the kind of that
    // inner cache.
    auto* cache = new KV::AsyncFileCache(archive, StreamCache::instance(nullptr, StreamCache::Memory));
    CachePtr owner(cache);
    EXPECT_EQ(cache->type(), StreamCache::Memory);
    EXPECT_EQ(qobject_cast<StreamCache*>(static_cast<QObject*>(cache)), owner.get());

    // Connected before the item is added, since loading can start right then and the signal would
    // be missed.
    QSignalSpy loaded(cache, &KV::AsyncFileCache::itemLoaded);
    KV::AsyncFileCache::Item::Info info;
    // The slice begins after the 4000 bytes of head, so reading from the start of the archive
    // would give the wrong content.
    info.offset = head.size();
    info.size = body.size();
    auto* item = static_cast<KV::AsyncFileCache::Item*>(cache->addItem(QVariant::fromValue(info)));
    EXPECT_EQ(item->data(), body); // loaded or not yet, the content is the same
    item->waitForLoaded();
    ASSERT_NE(item->innerItem(), nullptr);
    // No event loop runs in this test, so the signal must have reached the spy by the time
    // waitForLoaded returns.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(item->data(), body);
    EXPECT_EQ(item->crc(), CRC32(body.constData(), body.size()));
    // The search returns the outer item, the one the caller was given, not the inner one that
    // holds the content.
    EXPECT_EQ(cache->find(body, nullptr), item);

    ASSERT_TRUE(item->setData(head, 0, nullptr, 0));
    EXPECT_EQ(item->data(), head);

    // Without an Info there is nothing to load, so the inner item is there at once.
    StreamCache::Item* wrapped = cache->addItem(QVariant());
    EXPECT_NE(static_cast<KV::AsyncFileCache::Item*>(wrapped)->innerItem(), nullptr);
}

} // namespace
