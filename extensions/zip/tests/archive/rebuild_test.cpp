/*
 * Checks what a rebuild does to the zip, the journal and the cache folder. The fixture writes five
 * entries whose names are encoded in different ways and keeps their raw form in "before"; a test
 * then changes entries through a cache or an archive, flushes or releases it, and compares the
 * file on disk with that record. Unchanged entries must be carried over in compressed form, and a
 * failed rebuild must leave both the old zip and the changes. The last two tests make their own
 * zips, with unreachable names and with random damage.
 */
#include "support/zipfixture.h"
#include "archive/ziparchive.h"
#include "cache/zipcache.h"

#include "support/kvtest.h"
#include "support/messageboxcloser.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// The new content counts only once closeFile has accepted it, so that result is the one returned.
bool write(ZipCache& cache, const QString& name, const QByteArray& bytes)
{
    QIODevice* device = cache.file(name, QIODevice::WriteOnly);
    if (!device)
        return false;
    device->write(bytes);
    return cache.closeFile(device);
}

// Tells three outcomes apart: "<null>" when the entry does not open, "<damaged>" when reading it
// reports an error, and otherwise its bytes.
QByteArray read(ZipCache& cache, const QString& name)
{
    QIODevice* device = cache.file(name, QIODevice::ReadOnly);
    if (!device)
        return "<null>";
    const QByteArray bytes = device->readAll();
    // A QIODevice without an error reports "Unknown error", so any other text means that reading
    // failed. It is fetched before closeFile, which takes the device back.
    const bool failed = !device->errorString().isEmpty() && device->errorString() != QStringLiteral("Unknown error");
    cache.closeFile(device);
    return failed ? QByteArray("<damaged>") : bytes;
}

// The journal as zip name → entry name → temp, with the attributes of each file element.
struct Journal
{
    QStringList zips;
    // Whole attribute sets are kept because a missing attribute and an empty one mean different
    // things to the tests. The elements of all zips share this list, in file order.
    QList<QXmlStreamAttributes> files;
};

Journal readJournal(const QString& path)
{
    Journal journal;
    QFile file(path);
    // A missing journal reads as an empty one; tests that care about the difference ask for the
    // file itself.
    if (!file.open(QIODevice::ReadOnly))
        return journal;
    QXmlStreamReader reader(&file);
    // atEnd() also turns true on a parse error, so broken XML ends the loop and is reported by the
    // check after it.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("zip"))
            journal.zips.append(reader.attributes().value(QStringLiteral("name")).toString());
        if (reader.isStartElement() && reader.name() == QLatin1String("file"))
            journal.files.append(reader.attributes());
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return journal;
}

// Gives each test its own folder with a fresh content.zip, the application interface and the raw
// entries as they were before any change.
class Rebuild : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 5000 equal bytes compress well, so their stored form differs clearly from their
        // content. The last two names hold bytes that are not valid UTF-8 and carry no flag to say
        // so; the cache shows such names byte for byte as Latin-1.
        ASSERT_TRUE(ZipTest::writeZip(zip, {{"a.def", QByteArray(5000, 'a')},
                                            {"b/b.cns", "states of b"},
                                            {"caf\xe9.txt", "latin-1 name"},
                                            {"dir/\x82\x8a.sff", "cp437 name"}}));
        // One more, with the UTF-8 flag.
        QuaZip add(zip);
        // mdAdd appends to the existing zip; creating it anew would lose the four entries above.
        ASSERT_TRUE(add.open(QuaZip::mdAdd));
        add.setUtf8Enabled(true);
        QuaZipFile file(&add);
        QuaZipNewInfo info(QString::fromUtf8("ünï.txt"));
        // A fixed date in the past, so that a rebuild stamping the current time would be noticed.
        // DOS times count in steps of two seconds, and 6 is even, so nothing is rounded.
        info.dateTime = QDateTime(QDate(2010, 2, 3), QTime(4, 5, 6));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, info));
        file.write("utf-8 name");
        // The entry is finished before the zip is closed, which writes the central directory.
        file.close();
        add.close();
        before = ZipTest::rawEntries(zip);
        ASSERT_EQ(before.size(), 5);
    }

    // The members below are initialized from this path, so it has to stay the first one.
    QTemporaryDir dir;
    ZipTest::Interface application{dir.path() + QStringLiteral("/settings")};
    QString zip = dir.path() + QStringLiteral("/content.zip");
    QMap<QByteArray, ZipTest::RawEntry> before;
};

} // namespace

TEST_F(Rebuild, UnchangedEntriesKeepTheirStoredForm)
{
    {
        // The block ends the cache before the zip and the folders are checked, so whatever its
        // destruction does is covered too.
        ZipCache cache(zip, false);
        ASSERT_TRUE(write(cache, QStringLiteral("b/b.cns"), "changed states"));
        EXPECT_EQ(read(cache, QString::fromLatin1("caf\xe9.txt")), QByteArray("latin-1 name"));
        ASSERT_TRUE(cache.flush());
        EXPECT_FALSE(cache.isDirty());
        EXPECT_FALSE(cache.flush()); // clean: nothing to do
        // The same cache goes on working after the swap and now finds the entry in the new zip.
        EXPECT_EQ(read(cache, QStringLiteral("b/b.cns")), QByteArray("changed states"));
    }
    const QMap<QByteArray, ZipTest::RawEntry> after = ZipTest::rawEntries(zip);
    // Map keys are sorted, so this compares the set of names and not their order in the zip.
    ASSERT_EQ(after.keys(), before.keys());
    for (const ZipTest::RawEntry& old : before) {
        // The one entry that was written anew; its stored form has to differ.
        if (old.name == "b/b.cns")
            continue;
        const ZipTest::RawEntry& now = after[old.name];
        // Equal compressed bytes show that the entry was copied raw rather than unpacked and
        // packed again.
        EXPECT_EQ(now.compressed, old.compressed) << old.name.constData();
        EXPECT_EQ(now.crc, old.crc) << old.name.constData();
        EXPECT_EQ(now.dosDate, old.dosDate) << old.name.constData();
        EXPECT_EQ(now.externalAttributes, old.externalAttributes) << old.name.constData();
        // Losing this flag would change how the name is decoded, though its bytes stay the same.
        EXPECT_EQ(now.utf8, old.utf8) << old.name.constData();
        EXPECT_EQ(now.method, old.method) << old.name.constData();
    }
    bool ok = false;
    const QMap<QString, QByteArray> rebuilt = ZipTest::contents(zip, &ok);
    EXPECT_TRUE(ok); // every CRC checks
    EXPECT_EQ(rebuilt.value(QStringLiteral("b/b.cns")), QByteArray("changed states"));
    EXPECT_EQ(rebuilt.value(QStringLiteral("a.def")), QByteArray(5000, 'a'));
    // The new zip replaced the old one; nothing is left beside it or in the cache folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"content.zip"}));
    EXPECT_TRUE(application.cacheFiles().isEmpty());
}

TEST_F(Rebuild, ProgressHasOneStepPerEntry)
{
    ZipCache cache(zip, false);
    // One entry renamed, one removed and one added: 5 - 1 + 1 = 5 entries go into the new zip,
    // which is the maximum expected below. The removed one takes no step.
    ASSERT_TRUE(cache.renameFile(QStringLiteral("a.def"), QStringLiteral("renamed.def")));
    ASSERT_TRUE(cache.removeFile(QStringLiteral("b/b.cns")));
    ASSERT_TRUE(write(cache, QStringLiteral("new.txt"), "new"));
    // While it is written, the new zip has no name: nothing lies beside the old one.
    QList<QStringList> beside;
    // Called from inside flush() at each step, the only time the folder can be seen while the new
    // zip is half written.
    application.progress.onValue = [&](unsigned) { beside.append(QDir(dir.path()).entryList(QDir::Files)); };
    ASSERT_TRUE(cache.flush());
    for (const QStringList& names : beside)
        EXPECT_EQ(names, QStringList({"content.zip"}));
    EXPECT_EQ(application.progress.labels, QStringList({"Rebuilding ZIP archive"}));
    EXPECT_EQ(application.progress.maximum, 5u);
    // One value for each of the five entries, then the maximum once more at the end.
    EXPECT_EQ(application.progress.values, QList<unsigned>({1, 2, 3, 4, 5, 5}));
    const QMap<QByteArray, ZipTest::RawEntry> after = ZipTest::rawEntries(zip);
    EXPECT_FALSE(after.contains("b/b.cns"));
    // A rename changes only the name; the compressed data is carried over as it was.
    EXPECT_EQ(after["renamed.def"].compressed, before["a.def"].compressed);
    // Rebuilding again works from the new zip.
    ASSERT_TRUE(cache.renameFile(QStringLiteral("renamed.def"), QStringLiteral("again.def")));
    ASSERT_TRUE(cache.flush());
    // After two renames and two rebuilds the data is still the first compressed form.
    EXPECT_EQ(ZipTest::rawEntries(zip)["again.def"].compressed, before["a.def"].compressed);
}

TEST_F(Rebuild, JournalLayout)
{
    ZipCache cache(zip, false);
    EXPECT_FALSE(QFile::exists(application.journal())); // reads write nothing
    read(cache, QStringLiteral("a.def"));
    EXPECT_FALSE(QFile::exists(application.journal()));
    // One change of each kind. The removed entry is recorded by its absence, so the journal lists
    // 5 - 1 = 4 files.
    ASSERT_TRUE(write(cache, QStringLiteral("a.def"), "changed"));
    ASSERT_TRUE(cache.renameFile(QStringLiteral("b/b.cns"), QStringLiteral("b/moved.cns")));
    ASSERT_TRUE(cache.removeFile(QString::fromLatin1("caf\xe9.txt")));
    Journal journal = readJournal(application.journal());
    EXPECT_EQ(journal.zips, QStringList({zip}));
    ASSERT_EQ(journal.files.size(), 4);
    EXPECT_EQ(journal.files[0].value(QStringLiteral("name")), QStringLiteral("a.def"));
    // Changed content is named by the path of its cached file.
    EXPECT_TRUE(journal.files[0].value(QStringLiteral("temp")).startsWith(dir.path() + QStringLiteral("/settings/")));
    EXPECT_EQ(journal.files[1].value(QStringLiteral("name")), QStringLiteral("b/moved.cns"));
    // An empty temp means the content is still in the zip, and source gives the name it has there.
    EXPECT_EQ(journal.files[1].value(QStringLiteral("temp")), QString());
    EXPECT_EQ(journal.files[1].value(QStringLiteral("source")), QStringLiteral("b/b.cns"));
    EXPECT_EQ(journal.files[2].value(QStringLiteral("name")), QString::fromLatin1("dir/\x82\x8a.sff"));
    // value() gives an empty string for a missing attribute too, so presence is asked for
    // separately: an untouched entry has an empty temp and no source.
    EXPECT_TRUE(journal.files[2].hasAttribute(QStringLiteral("temp")));
    EXPECT_FALSE(journal.files[2].hasAttribute(QStringLiteral("source")));
    ASSERT_TRUE(cache.flush());
    // Once the changes are in the zip, its record is gone from the journal.
    EXPECT_TRUE(readJournal(application.journal()).zips.isEmpty());
}

TEST_F(Rebuild, FailuresKeepTheOldZipAndTheChanges)
{
    MessageBoxCloser closer(QMessageBox::Ok);
    // A folder of its own, so that it can be moved away while the settings and the cached files
    // stay in place.
    const QString folder = dir.path() + QStringLiteral("/zips");
    const QString inside = folder + QStringLiteral("/content.zip");
    ASSERT_TRUE(QDir().mkpath(folder) && QFile::copy(zip, inside));
    ZipCache cache(inside, false);
    ASSERT_TRUE(write(cache, QStringLiteral("a.def"), "changed"));
    // The folder that should take the new file is a file now (permission bits would not
    // stop root).
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".away")));
    ASSERT_TRUE(ZipTest::writeFile(folder, "a file where the folder was"));
    EXPECT_FALSE(cache.flush());
    // Still dirty, so the changes are pending and flush() can be tried again.
    EXPECT_TRUE(cache.isDirty());
    ASSERT_EQ(closer.texts.size(), 1);
    EXPECT_EQ(closer.titles.first(), QStringLiteral("Error!"));
    EXPECT_TRUE(closer.texts.first().contains(inside)) << closer.texts.first().toStdString();
    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".away"), folder));
    // Moved back, the old zip is byte for byte what it was before the failed attempt.
    EXPECT_EQ(KVTest::readFile(inside), KVTest::readFile(zip));
    // The retry works from the cached file that the failure left alone; nothing is written to the
    // cache again.
    ASSERT_TRUE(cache.flush());
    EXPECT_EQ(ZipTest::contents(inside).value(QStringLiteral("a.def")), QByteArray("changed"));
}

TEST_F(Rebuild, FailedReleaseKeepsTheChangesForTheNextStart)
{
    MessageBoxCloser closer(QMessageBox::Ok);
    // A plain pointer, because the archive ends through release() and not through delete here.
    auto* archive = new ZipArchive(zip, false);
    QIODevice* device = archive->openFile(QStringLiteral("a.def"), QIODevice::WriteOnly);
    ASSERT_TRUE(device);
    device->write("kept");
    // The change has to be in the cache before the zip is damaged; this test is about the rebuild
    // and not about opening.
    ASSERT_TRUE(archive->closeFile(device));
    // The old zip becomes unreadable, so the raw copies cannot be made.
    ASSERT_TRUE(ZipTest::writeFile(zip, "damaged"));
    // release() returns nothing, so the message box is how the failure shows.
    archive->release();
    EXPECT_EQ(closer.titles, QStringList({"Error!"}));
    EXPECT_EQ(KVTest::readFile(zip), QByteArray("damaged"));
    ASSERT_EQ(application.cacheFiles().size(), 1);
    const Journal journal = readJournal(application.journal());
    // The cached file alone would not say which zip it belongs to; the journal record ties them
    // together for the next start.
    EXPECT_EQ(journal.zips, QStringList({zip}));
    QFile cached(dir.path() + QStringLiteral("/settings/zipbridge.cache/") + application.cacheFiles().first());
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    EXPECT_EQ(cached.readAll(), QByteArray("kept"));
}

TEST_F(Rebuild, DamagedEntriesFailToRead)
{
    // Flip one byte of a stored entry's compressed data: its CRC no longer matches.
    QByteArray bytes = KVTest::readFile(zip);
    // The compressed bytes are looked up in the whole file. A local header comes before them, so a
    // found position is above 0.
    const int at = bytes.indexOf(before["a.def"].compressed);
    ASSERT_GT(at, 0);
    // XOR with a nonzero value is sure to change the byte, where storing a fixed one might not.
    bytes[at + 2] = char(bytes[at + 2] ^ 0x20);
    ASSERT_TRUE(ZipTest::writeFile(zip, bytes));
    ZipCache cache(zip, false);
    // How the damage shows depends on the decoder, so the test asks only that the true content
    // does not come back as if nothing had happened.
    EXPECT_NE(read(cache, QStringLiteral("a.def")), QByteArray(5000, 'a'));
    // ReadWrite starts from the old content. Opening with part of it would let a save make the
    // loss permanent.
    EXPECT_FALSE(cache.file(QStringLiteral("a.def"), QIODevice::ReadWrite));
    // The damage stays with its own entry; the others can still be read.
    EXPECT_EQ(read(cache, QStringLiteral("b/b.cns")), QByteArray("states of b"));

    // Truncated: the central directory is gone.
    ASSERT_TRUE(ZipTest::writeFile(zip, bytes.left(bytes.size() / 2)));
    // The first cache is still open, so this is a second one on the same file, under another
    // spelling of its path.
    ZipCache truncated(dir.path() + QStringLiteral("/./content.zip"), false);
    EXPECT_FALSE(truncated.contains(QStringLiteral("a.def")));
}

TEST(ZipInput, UnreachableNamesAreHiddenButKept)
{
    QTemporaryDir dir;
    ZipTest::Interface application(dir.path() + QStringLiteral("/settings"));
    const QString path = dir.path() + QStringLiteral("/slip.zip");
    ASSERT_TRUE(ZipTest::writeZip(path, {{"../evil.txt", "up"}, {"/abs.txt", "root"}, {"a\\b.txt", "back"},
                                         {"ok.txt", "fine"}}));
    {
        ZipArchive archive(path, false);
        // "a\b.txt" is hidden as well: a request for that name is turned into "a/b.txt" and could
        // not reach it.
        EXPECT_EQ(archive.entries(QString(), QDir::Files | QDir::Dirs, QDir::Name), QStringList({"ok.txt"}));
        EXPECT_FALSE(archive.fileExists(QStringLiteral("../evil.txt")));
        EXPECT_FALSE(archive.directoryExists(QStringLiteral("..")));
        EXPECT_FALSE(archive.openFile(QStringLiteral("../evil.txt"), QIODevice::ReadOnly));
        // A leading slash is dropped from requests, so "/abs.txt" can only be asked for as
        // "abs.txt", which is not the stored name.
        EXPECT_FALSE(archive.openFile(QStringLiteral("abs.txt"), QIODevice::ReadOnly));
        EXPECT_FALSE(archive.renameFile(QStringLiteral("ok.txt"), QStringLiteral("../ok.txt")));
        // A real change, so that the end of the block rebuilds the zip with the hidden entries in
        // it.
        QIODevice* device = archive.openFile(QStringLiteral("ok.txt"), QIODevice::WriteOnly);
        ASSERT_TRUE(device);
        device->write("changed");
        ASSERT_TRUE(archive.closeFile(device));
    }
    // The hidden names are carried over byte for byte. The keys are in byte order: "." comes
    // before "/", then the letters.
    EXPECT_EQ(ZipTest::rawEntries(path).keys(), QList<QByteArray>({"../evil.txt", "/abs.txt", "a\\b.txt", "ok.txt"}));
    EXPECT_EQ(ZipTest::contents(path).value(QStringLiteral("ok.txt")), QByteArray("changed"));
}

TEST(ZipInput, RandomAndTruncatedZipsAreRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/fuzz.zip");
    QList<QPair<QByteArray, QByteArray>> entries;
    // Sizes run from 0 to 1500 in steps of 300, so an empty entry is among them.
    for (int i = 0; i < 6; ++i)
        entries.append({"entry" + QByteArray::number(i), QByteArray(300 * i, char('a' + i))});
    ASSERT_TRUE(ZipTest::writeZip(path, entries));
    const QByteArray good = KVTest::readFile(path);
    // A new seed for each run, printed and traced so that a failing run can be repeated.
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    std::printf("ZipInput seed %u\n", seed);
    QRandomGenerator random(seed);
    for (int round = 0; round < 30; ++round) {
        // Every third round cuts the file, the others overwrite 1 + round % 7 bytes: round 8
        // changes up to two. bounded() excludes its limit, so a cut removes at least one byte and
        // can leave none.
        QByteArray bytes = round % 3 == 0 ? good.left(int(random.bounded(good.size()))) : good;
        // Cut files are left out here, which also keeps bounded() from being called with the size
        // of an empty file.
        for (int flips = 0; round % 3 != 0 && flips < 1 + round % 7; ++flips)
            bytes[int(random.bounded(bytes.size()))] = char(random.generate());
        ASSERT_TRUE(ZipTest::writeFile(path, bytes));
        ZipCache cache(path, true);
        // The results are ignored, since the damage may or may not reach an entry; each read just
        // has to return.
        for (int i = 0; i < 6; ++i)
            read(cache, QStringLiteral("entry%1").arg(i));
    }
}
