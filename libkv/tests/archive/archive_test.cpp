/*
 * Tests the reference count and relative paths of archives, copying between them, finding a path's
 * real case on disk and two small helpers. The copy and case fixtures each work in a fresh
 * temporary folder and compare the bytes or names found there afterwards. DiskArchive serves as a
 * second archive over the same disk, which separates checks on the archive from checks on the
 * path.
 */
#include "archive/archivetestsupport.h"
#include "support/killedsave.h"
#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ArchiveTest;

namespace {

TEST(ArchiveTest, LastReleaseFreesTheArchive)
{
    // The creator holds the first reference: addRef makes two, the first release leaves one and
    // the second frees the archive.
    DiskArchive archive;
    archive.addRef();
    archive.release();
    EXPECT_FALSE(archive.freed);
    archive.release();
    EXPECT_TRUE(archive.freed);
}

TEST(ArchiveTest, RelativePathFromBaseFolder)
{
    KV::Archive& disk = *KV::FileSystemArchive::instance();
    // The charsets case guards against comparing by text: the shared part must end at a folder
    // boundary, so from /games/chars the answer is ../charsets/a.def. Backslashes separate
    // components too, but the part that is returned keeps them.
    const struct
    {
        const char* base;
        const char* path;
        const char* expected;
    } cases[] = {
        {"/games/chars/kfm2", "/games/chars/kfm/kfm.sff", "../kfm/kfm.sff"},
        {"/games/chars/kfm", "/games/chars/kfm/kfm.sff", "kfm.sff"},
        {"/games/chars/kfm", "/games/chars/kfm", ""},
        {"/games/chars/kfm", "/games/chars/kfm\\sprites\\kfm.sff", "sprites\\kfm.sff"},
        {"/games/chars/kfm", "/games/data/common1.cns", "../../data/common1.cns"},
        {"/games/chars", "/games/charsets/a.def", "../charsets/a.def"},
        {"/a/b/c", "/x/y.def", "../../../x/y.def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(disk.relativePath(QString::fromUtf8(c.path), &disk, QString::fromUtf8(c.base)),
                  QString::fromUtf8(c.expected))
            << c.base << " " << c.path;

    // A path of another archive has no relation to this base, so it comes back unchanged even
    // though both lie on one disk.
    DiskArchive other;
    EXPECT_EQ(disk.relativePath(QStringLiteral("/games/chars/kfm/kfm.sff"), &other, QStringLiteral("/games/chars/kfm")),
              QStringLiteral("/games/chars/kfm/kfm.sff"));
}

class CopyFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        source = dir.filePath(QStringLiteral("kfm.sff"));
        // The folder copy is not made here, so a copy to target has to create it as well.
        target = dir.filePath(QStringLiteral("copy/kfm.sff"));
        content = QByteArray(300 * 1024, '\0');
        // As 7 and 256 share no factor, the pattern runs through all 256 byte values before it
        // repeats, so a copy that altered zeros or line ends would show.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7);
        writeFile(source, content);
    }

    QTemporaryDir dir;
    QString source;
    QString target;
    QByteArray content;
    KV::FileSystemArchive& disk = *KV::FileSystemArchive::instance();
    DiskArchive other;
};

TEST_F(CopyFileTest, CopiesBetweenArchivesAndWithinOne)
{
    // Source and target are one file on disk here, but in different archives, so the copy is
    // allowed and the content must survive being replaced by itself.
    EXPECT_TRUE(KV::copyFile(disk, source, other, source));
    EXPECT_EQ(KVTest::readFile(source), content);
    EXPECT_TRUE(KV::copyFile(disk, source, disk, target));
    EXPECT_EQ(KVTest::readFile(target), content);
}

TEST_F(CopyFileTest, RefusesItselfAndMissingSources)
{
    EXPECT_FALSE(KV::copyFile(disk, source, disk, source));
    EXPECT_FALSE(KV::copyFile(disk, dir.filePath(QStringLiteral("missing")), disk, target));
    // A source that can't be opened must fail before anything appears at the target.
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(KVTest::readFile(source), content);
}

TEST_F(CopyFileTest, TargetThatCannotBeOpenedFails)
{
    // A plain file named copy takes the place of the folder that the target needs.
    writeFile(dir.filePath(QStringLiteral("copy")), "a file where a folder is expected");
    EXPECT_FALSE(KV::copyFile(disk, source, disk, target));
}

TEST_F(CopyFileTest, WriteErrorFailsAndKeepsTheOldTarget)
{
    QDir(dir.path()).mkdir(QStringLiteral("copy"));
    writeFile(target, "old");
    {
        // The 300 KB source exceeds the 64 KB limit, so writing fails part way through.
        KVTest::FileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(KV::copyFile(disk, source, disk, target));
    }
    EXPECT_EQ(KVTest::readFile(target), "old");
    // Another name in the folder would be a temporary file left behind by the failed copy.
    EXPECT_EQ(namesIn(dir.filePath(QStringLiteral("copy"))), QStringList{QStringLiteral("kfm.sff")});
}

class FixFileCaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + QLatin1Char('/');
        QDir(base).mkpath(QStringLiteral("Chars/KFM/Sprites"));
        QDir(base).mkpath(QStringLiteral("sprites"));
        // This is a folder despite its name, for the case where a file is expected.
        QDir(base).mkpath(QStringLiteral("data/Folder.def"));
        writeFile(base + QStringLiteral("Chars/KFM/Kfm.DEF"), "def");
        writeFile(base + QStringLiteral("sprites/kfm.sff"), "sff");
        writeFile(base + QStringLiteral("data/common1.cns"), "cns");
    }

    QTemporaryDir dir;
    QString base;
    DiskArchive archive;
};

TEST_F(FixFileCaseTest, FindsTheCaseOnDisk)
{
    const struct
    {
        const char* relative;
        const char* expected;
    } cases[] = {
        {"chars/kfm/kfm.def", "Chars/KFM/Kfm.DEF"},
        {"CHARS\\KFM\\KFM.DEF", "Chars/KFM/Kfm.DEF"},
        {"chars\\kfm/kfm.def", "Chars/KFM/Kfm.DEF"},
        {"Sprites/KFM.SFF", "sprites/kfm.sff"},
        {"chars/kfm/../../DATA/Common1.cns", "chars/kfm/../../data/common1.cns"},
        // Missing components keep their written case.
        {"chars/kfm/missing.AIR", "Chars/KFM/missing.AIR"},
        {"Nowhere/KFM.def", "Nowhere/KFM.def"},
        // A folder where a file is expected is not taken for the file.
        {"DATA/folder.DEF", "data/folder.DEF"},
        {"chars/kfm/sprites", "Chars/KFM/sprites"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KV::fixFileCase(base, archive, QString::fromUtf8(c.relative)),
                  QFileInfo(base + QString::fromUtf8(c.expected)).absoluteFilePath())
            << c.relative;
    }
}

TEST_F(FixFileCaseTest, ExactPathIsReturnedWithoutListing)
{
    EXPECT_EQ(KV::fixFileCase(base, archive, QStringLiteral("Chars/KFM/Kfm.DEF")),
              base + QStringLiteral("Chars/KFM/Kfm.DEF"));
    // DiskArchive counts calls of entries(), so zero shows that the path was accepted without
    // reading a folder.
    EXPECT_EQ(archive.listings, 0);
}

TEST_F(FixFileCaseTest, ExactComponentWinsOverOtherCase)
{
    // Listed by size, the larger Kfm.DEF comes first.
    writeFile(base + QStringLiteral("Chars/KFM/Kfm.DEF"), "a larger definition file");
    // The two names can exist side by side only on a case-sensitive file system, which this test
    // needs.
    writeFile(base + QStringLiteral("Chars/KFM/kfm.def"), "x");
    EXPECT_EQ(KV::fixFileCase(base, archive, QStringLiteral("chars\\kfm\\kfm.def")),
              base + QStringLiteral("Chars/KFM/kfm.def"));
    EXPECT_EQ(KV::fixFileCase(base, archive, QStringLiteral("chars/kfm/KFM.DEF")),
              base + QStringLiteral("Chars/KFM/Kfm.DEF"));
}

TEST(FileHelpersTest, SkipReadDropsBytesAndEndsAtTheEnd)
{
    QByteArray data(1000, 'a');
    data.append("tail");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    KV::skipRead(&buffer, 1000);
    EXPECT_EQ(buffer.readAll(), "tail");
    // Nothing is left to read by now, so a skip of 100000 bytes has to stop at the end instead of
    // waiting for more.
    KV::skipRead(&buffer, 100000);
    EXPECT_TRUE(buffer.atEnd());
}

TEST(FileHelpersTest, RandomStringsUseLettersAndDigits)
{
    const QString first = KV::randomString(6);
    EXPECT_EQ(first.size(), 6);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{6}$")).match(first).hasMatch());
    // With 62 possible characters in 32 places, two equal strings by chance are out of the
    // question.
    EXPECT_NE(KV::randomString(32), KV::randomString(32));
    EXPECT_TRUE(KV::randomString(0).isEmpty());
}

} // namespace
