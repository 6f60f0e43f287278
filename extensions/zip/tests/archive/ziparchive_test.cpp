/*
 * Tests the archive as its callers see it: path rules, listings, open modes, read-only access,
 * renames and zips that are missing or broken. Archives are held by a pointer that calls
 * release(), so letting one go is what writes its changes to the zip. Tests therefore look at an
 * open archive to see cached changes, and end or reset it first to see the file on disk. The
 * fixture gives each test a fresh zip with four entries in two folder trees and the root.
 */
#include "support/zipfixture.h"
#include "archive/ziparchive.h"
#include "cache/zipjournal.h"
#include "cache/zippath.h"

#include "support/kvtest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Archive = std::unique_ptr<ZipArchive, void (*)(ZipArchive*)>;

// The archive counts references, so the deleter gives back the one from the constructor instead of
// deleting. With a changed archive this is the moment the zip is rebuilt.
Archive open(const QString& path, bool readOnly = false)
{
    return Archive(new ZipArchive(path, readOnly), [](ZipArchive* archive) { archive->release(); });
}

QByteArray readEntry(KV::Archive& archive, const QString& name, QIODevice::OpenMode mode = QIODevice::ReadOnly)
{
    QIODevice* device = archive.openFile(name, mode);
    if (!device)
        return "<null>";
    const QByteArray bytes = device->readAll();
    // ReadWrite contains the WriteOnly bit, so both writing modes end here. Closing would store
    // the device's content as a change, and a mere look at the entry would make the archive dirty.
    if (mode & QIODevice::WriteOnly)
        archive.discardFile(device);
    else
        archive.closeFile(device);
    return bytes;
}

// False when the entry cannot be opened for writing or when closing it does not take the content
// over.
bool write(KV::Archive& archive, const QString& name, const QByteArray& bytes)
{
    QIODevice* device = archive.openFile(name, QIODevice::WriteOnly);
    if (!device)
        return false;
    device->write(bytes);
    return archive.closeFile(device);
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Folders have no entries of their own here; "chars" and "stages" exist only as parts of
        // file names.
        ASSERT_TRUE(ZipTest::writeZip(zip, {{"chars/kfm/kfm.def", "[Info]\nname = \"kfm\"\n"},
                                            {"chars/kfm/kfm.cns", "; states\n"},
                                            {"stages/stage0.def", "[Info]\n"},
                                            {"readme.txt", "hello"}}));
    }

    // Stays first: the members below take their paths from it, and it has to outlive them.
    QTemporaryDir dir;
    ZipTest::Interface application{dir.path() + QStringLiteral("/settings")};
    QString zip = dir.path() + QStringLiteral("/content.zip");
};

} // namespace

TEST(ZipPath, FixPath)
{
    const struct
    {
        const char* path;
        const char* fixed; // null: refused
    } cases[] = {
        {"\\chars\\hero\\hero.def", "chars/hero/hero.def"},
        {"\\chars\\kfm\\kfm.def", "chars/kfm/kfm.def"},
        {"/a/b.air", "a/b.air"},
        {"chars/kfm/../common.cmd", "chars/common.cmd"},
        {"a/b/../../c", "c"},
        {"a/./b", "a/./b"},
        {"a/b/", "a/b/"},
        {"a/../../b", nullptr},
        {"../x.def", nullptr},
        {"..\\..\\etc\\passwd", nullptr},
        {"a/..", ""},
        {"//etc/passwd", nullptr},
    };
    // Each ".." takes away the folder before it: in "a/../../b" the first removes "a" and the
    // second would leave the root, so the path is refused. One leading slash is dropped, but
    // "//etc/passwd" still starts with a slash after that and is refused. A "." part stays as
    // written.
    for (const auto& c : cases) {
        const QString fixed = ZipArchive::fixPath(QString::fromUtf8(c.path));
        if (c.fixed)
            EXPECT_EQ(fixed, QString::fromUtf8(c.fixed)) << c.path;
        else
            EXPECT_TRUE(fixed.isNull()) << c.path << " gave " << fixed.toStdString();
    }
}

TEST(ZipPath, Normalisation)
{
    const struct
    {
        const char* path;
        const char* fileName;
        const char* filePath;
    } cases[] = {
        {"a/b/", "a/b/", "a/b"},
        {"/a/b", "a/b", "a"},
        {"a\\b/c", "a\\b/c", "a\\b"},
        {"a\\b\\c", "a/b/c", "a/b"},
        {"a/b/c.def", "a/b/c.def", "a/b"},
        {"c.def", "c.def", ""},
        {"", "", ""},
        {"//", "", ""},
        {"a//b", "a//b", "a/"},
        {"../x", "../x", ".."},
        {"a/../../b", "../b", ".."},
    };
    // Backslashes become slashes only when the path has no slash yet, so "a\b\c" is converted and
    // "a\b/c" is not. filePath is what precedes the last slash of the fileName: "a//b" gives "a/".
    // Unlike fixPath, these functions keep a path that leaves the root, as "a/../../b" giving
    // "../b" shows.
    for (const auto& c : cases) {
        EXPECT_EQ(ZipPath::fileName(QString::fromUtf8(c.path)), QString::fromUtf8(c.fileName)) << c.path;
        EXPECT_EQ(ZipPath::filePath(QString::fromUtf8(c.path)), QString::fromUtf8(c.filePath)) << c.path;
    }
}

TEST_F(ZipArchiveTest, NamesAndFolders)
{
    Archive archive = open(zip);
    EXPECT_EQ(archive->name(), QStringLiteral("content"));
    EXPECT_EQ(archive->path(), dir.path());
    const struct
    {
        const char* dir;
        bool exists;
    } cases[] = {{"chars", true}, {"chars/", true}, {"chars/kfm", true}, {"\\chars\\kfm", true},
                 // Only a written "/" counts as the trailing separator: this asks for "chars/kfm//".
                 {"\\chars\\kfm\\", false},
                 {"char", false}, {"", false},      {"readme.txt", false}, {"../chars", false}};
    // "char" is only the beginning of a folder's name and must not match, which a plain prefix
    // test would get wrong. The root, given as an empty name, does not count as a folder.
    for (const auto& c : cases)
        EXPECT_EQ(archive->directoryExists(QString::fromUtf8(c.dir)), c.exists) << c.dir;
    EXPECT_TRUE(archive->fileExists(QStringLiteral("\\chars\\kfm\\kfm.def")));
    EXPECT_FALSE(archive->fileExists(QStringLiteral("chars/kfm")));
    EXPECT_TRUE(archive->isWritable(QStringLiteral("anything")));
    // Being writable belongs to the archive, so an existing entry and an empty name get the same
    // answer.
    EXPECT_EQ(archive->isWritable(QStringLiteral("readme.txt")), archive->isWritable(QString()));
}

TEST_F(ZipArchiveTest, EntriesFollowTheCache)
{
    Archive archive = open(zip);
    // Only direct children are listed; the entries deeper down show up as their first folder.
    EXPECT_EQ(archive->entries(QString(), QDir::Files, QDir::Name), QStringList({"readme.txt"}));
    EXPECT_EQ(archive->entries(QString(), QDir::Dirs, QDir::Name), QStringList({"chars", "stages"}));
    // Without name filters, files and folders come in one sorted list.
    EXPECT_EQ(archive->entries(QString(), QStringList(), QDir::Filters(0x601B), QDir::SortFlags()),
              QStringList({"chars", "readme.txt", "stages"}));

    // These changes are in the cache alone, and the listings below must already show them.
    ASSERT_TRUE(write(*archive, QStringLiteral("chars/kfm/kfm.air"), "[Begin Action 0]\n"));
    ASSERT_TRUE(archive->removeFile(QStringLiteral("chars/kfm/kfm.cns")));
    ASSERT_TRUE(archive->removeFile(QStringLiteral("stages/stage0.def")));
    EXPECT_EQ(archive->entries(QStringLiteral("chars/kfm"), QDir::Files, QDir::Name),
              QStringList({"kfm.air", "kfm.def"}));
    EXPECT_EQ(archive->entries(QStringLiteral("chars/kfm/"), {QStringLiteral("*.def")}, QDir::Files, QDir::Name),
              QStringList({"kfm.def"}));
    // "stages" went with its only entry, since a folder lasts only as long as some entry lies in
    // it.
    EXPECT_EQ(archive->entries(QString(), QDir::Dirs, QDir::Name), QStringList({"chars"}));
    EXPECT_TRUE(archive->fileExists(QStringLiteral("chars/kfm/kfm.air")));
    EXPECT_FALSE(archive->fileExists(QStringLiteral("chars/kfm/kfm.cns")));
    EXPECT_FALSE(archive->directoryExists(QStringLiteral("stages")));
}

TEST_F(ZipArchiveTest, OpenModes)
{
    Archive archive = open(zip);
    const QString def = QStringLiteral("chars/kfm/kfm.def");
    EXPECT_EQ(readEntry(*archive, def), QByteArray("[Info]\nname = \"kfm\"\n"));
    // Text mode is refused while the entry is still in the zip; below, once it has been written to
    // the cache, the same mode works.
    EXPECT_EQ(readEntry(*archive, def, QIODevice::ReadOnly | QIODevice::Text), QByteArray("<null>"));
    EXPECT_EQ(readEntry(*archive, QStringLiteral("missing.def")), QByteArray("<null>"));
    EXPECT_EQ(readEntry(*archive, def, QIODevice::ReadWrite), QByteArray("[Info]\nname = \"kfm\"\n"));
    // WriteOnly starts empty. readEntry discards the device, so the old content is still there for
    // the checks that follow.
    EXPECT_EQ(readEntry(*archive, def, QIODevice::WriteOnly), QByteArray());
    EXPECT_FALSE(archive->openFile(QStringLiteral("../escape.def"), QIODevice::WriteOnly));

    // A write replaces the entry only when it is closed; a discarded one leaves nothing.
    QIODevice* device = archive->openFile(def, QIODevice::WriteOnly);
    ASSERT_TRUE(device);
    device->write("discarded");
    archive->discardFile(device);
    EXPECT_EQ(readEntry(*archive, def), QByteArray("[Info]\nname = \"kfm\"\n"));
    device = archive->openFile(QStringLiteral("new.def"), QIODevice::WriteOnly);
    ASSERT_TRUE(device);
    // A new entry does not exist until its device is closed.
    EXPECT_FALSE(archive->fileExists(QStringLiteral("new.def")));
    archive->discardFile(device);
    EXPECT_FALSE(archive->fileExists(QStringLiteral("new.def")));
    EXPECT_TRUE(application.cacheFiles().isEmpty());

    // The second content is shorter on purpose: a rest of the first would show after it. Both
    // writes leave one cached file between them.
    ASSERT_TRUE(write(*archive, def, "a long first content"));
    ASSERT_TRUE(write(*archive, def, "short"));
    EXPECT_EQ(readEntry(*archive, def), QByteArray("short"));
    EXPECT_EQ(readEntry(*archive, def, QIODevice::ReadOnly | QIODevice::Text), QByteArray("short"));
    EXPECT_EQ(application.cacheFiles().size(), 1);
}

TEST_F(ZipArchiveTest, TwoEntriesOpenAtOnce)
{
    Archive archive = open(zip);
    QIODevice* first = archive->openFile(QStringLiteral("chars/kfm/kfm.def"), QIODevice::ReadOnly);
    QIODevice* second = archive->openFile(QStringLiteral("readme.txt"), QIODevice::ReadOnly);
    ASSERT_TRUE(first && second);
    // Reads are interleaved to show that each device keeps its own position: the first goes on at
    // byte 6 after the second has been read to its end.
    EXPECT_EQ(first->read(6), QByteArray("[Info]"));
    EXPECT_EQ(second->readAll(), QByteArray("hello"));
    EXPECT_EQ(first->readAll(), QByteArray("\nname = \"kfm\"\n"));
    archive->closeFile(second);
    archive->closeFile(first);
}

TEST_F(ZipArchiveTest, SecondCacheIsReadOnly)
{
    Archive first = open(zip);
    {
        // The same file under another spelling of its path.
        Archive second = open(dir.path() + QStringLiteral("/./content.zip"));
        // Writing was asked for, but the first archive already holds the zip; two writers would
        // each rebuild it without the other's changes.
        EXPECT_TRUE(second->isReadOnly());
        EXPECT_FALSE(second->isWritable(QStringLiteral("readme.txt")));
        EXPECT_FALSE(second->openFile(QStringLiteral("readme.txt"), QIODevice::WriteOnly));
        EXPECT_FALSE(second->removeFile(QStringLiteral("readme.txt")));
        EXPECT_FALSE(second->renameFile(QStringLiteral("readme.txt"), QStringLiteral("b.txt")));
        EXPECT_EQ(readEntry(*second, QStringLiteral("readme.txt")), QByteArray("hello"));
    }
    // The read-only cache took nothing of the first one's with it.
    EXPECT_FALSE(open(zip)->isWritable(QString()));
    ASSERT_TRUE(write(*first, QStringLiteral("readme.txt"), "changed"));
    // Releasing the first archive rebuilds the zip and frees it for the next writer.
    first.reset();
    // The temporary archive is released at the end of this statement, so it does not stand in the
    // way of the next one.
    EXPECT_FALSE(open(zip)->isReadOnly());
    EXPECT_TRUE(open(zip, true)->isReadOnly());
}

TEST_F(ZipArchiveTest, RenameAndRemove)
{
    Archive archive = open(zip);
    // The target exists; a rename must not replace another entry.
    EXPECT_FALSE(archive->renameFile(QStringLiteral("readme.txt"), QStringLiteral("stages/stage0.def")));
    EXPECT_FALSE(archive->renameFile(QStringLiteral("missing"), QStringLiteral("other")));
    EXPECT_FALSE(archive->removeFile(QStringLiteral("missing")));
    EXPECT_TRUE(archive->renameFile(QStringLiteral("readme.txt"), QStringLiteral("docs/readme.txt")));
    EXPECT_EQ(readEntry(*archive, QStringLiteral("docs/readme.txt")), QByteArray("hello"));
    EXPECT_FALSE(archive->fileExists(QStringLiteral("readme.txt")));
    ASSERT_TRUE(write(*archive, QStringLiteral("only-in-cache.txt"), "x"));
    // This entry never was in the zip, so removing it also deletes its cached file, as the check
    // of the cache folder shows.
    EXPECT_TRUE(archive->removeFile(QStringLiteral("only-in-cache.txt")));
    EXPECT_FALSE(archive->fileExists(QStringLiteral("only-in-cache.txt")));
    EXPECT_TRUE(application.cacheFiles().isEmpty());
    // Released here so that the rebuilt file can be read below.
    archive.reset();

    bool ok = false;
    const QMap<QString, QByteArray> rebuilt = ZipTest::contents(zip, &ok);
    EXPECT_TRUE(ok);
    // Still four entries: one under its new name, and nothing of the one that lived only in the
    // cache.
    EXPECT_EQ(rebuilt.keys(), QStringList({"chars/kfm/kfm.cns", "chars/kfm/kfm.def", "docs/readme.txt",
                                           "stages/stage0.def"}));
    EXPECT_EQ(rebuilt.value(QStringLiteral("docs/readme.txt")), QByteArray("hello"));
}

TEST_F(ZipArchiveTest, MissingAndBrokenZips)
{
    {
        // Neither the zip nor its folders exist. The archive opens empty, and the release after a
        // write makes them.
        Archive missing = open(dir.path() + QStringLiteral("/new/folder/made.zip"));
        EXPECT_FALSE(missing->fileExists(QStringLiteral("a.txt")));
        EXPECT_TRUE(missing->entries(QString(), QDir::Files, QDir::Name).isEmpty());
        EXPECT_EQ(readEntry(*missing, QStringLiteral("a.txt")), QByteArray("<null>"));
        ASSERT_TRUE(write(*missing, QStringLiteral("a.txt"), "made"));
    }
    EXPECT_EQ(ZipTest::contents(dir.path() + QStringLiteral("/new/folder/made.zip")).value(QStringLiteral("a.txt")),
              QByteArray("made"));

    const QString notZip = dir.path() + QStringLiteral("/not.zip");
    ASSERT_TRUE(ZipTest::writeFile(notZip, "this is no zip file"));
    {
        // An existing file that is no zip is not treated like a missing one: writes are refused,
        // so no rebuild can replace the user's file.
        Archive broken = open(notZip);
        EXPECT_FALSE(broken->fileExists(QStringLiteral("a.txt")));
        EXPECT_FALSE(broken->openFile(QStringLiteral("a.txt"), QIODevice::WriteOnly));
    }
    // Checked after the release, when a rebuild would have happened.
    EXPECT_EQ(KVTest::readFile(notZip), QByteArray("this is no zip file"));
}
