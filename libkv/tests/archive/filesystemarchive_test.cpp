/*
 * Tests how the disk archive opens, saves and looks up files. A device opened for writing collects
 * the new content, closeFile puts it under the target's name and discardFile drops it. The tests
 * work in a temporary folder that starts with one file, kfm.def, and compare file contents and
 * folder listings, in which a leftover temporary file would show up. Size limits force write
 * errors, and a derived fixture puts a folder in the target's place so that the final rename fails
 * and the archive has to ask whether to try again.
 */
#include "archive/archivetestsupport.h"
#include "support/askinginterface.h"
#include "support/killedsave.h"
#include "support/kvtest.h"

#include "kv/archive/filesystemarchive.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ArchiveTest;

namespace {

class FileSystemArchiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        target = dir.filePath(QStringLiteral("kfm.def"));
        writeFile(target, "old content");
    }

    // The question belongs to the class, not to one test, and the lambdas set here capture locals
    // by reference, so one left in place would refer to variables that are gone.
    void TearDown() override { KV::FileSystemArchive::setQuestion(nullptr); }

    QIODevice* open(const QString& path, QIODevice::OpenMode mode)
    {
        return archive.openFile(path, mode);
    }

    QTemporaryDir dir;
    QString target;
    KV::FileSystemArchive& archive = *KV::FileSystemArchive::instance();
};

// Until the commit the new content has no name, over an existing file and as a new one: a
// save cut short leaves nothing.
TEST_F(FileSystemArchiveTest, SaveWritesBesideWithoutAName)
{
    for (const char* name : {"kfm.def", "new.def"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        const QStringList before = namesIn(dir.path());
        QIODevice* device = open(path, QIODevice::WriteOnly);
        ASSERT_NE(device, nullptr);
        device->write("new content");
        // Pushes the bytes out of Qt's buffer; otherwise the checks below could pass just because
        // nothing had reached the disk yet.
        ASSERT_TRUE(static_cast<QFileDevice*>(device)->flush());

        EXPECT_EQ(namesIn(dir.path()), before);
        // For kfm.def the old content is still there, while new.def does not exist yet and reads
        // as empty.
        EXPECT_EQ(KVTest::readFile(path), QFile::exists(path) ? QByteArray("old content") : QByteArray());

        EXPECT_TRUE(archive.closeFile(device));
        EXPECT_EQ(KVTest::readFile(path), "new content");
    }
    EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("kfm.def"), QStringLiteral("new.def")}));
    // A new file has the permissions a plain new file gets.
    const QString plain = dir.filePath(QStringLiteral("plain.def"));
    writeFile(plain, "plain");
    EXPECT_EQ(QFile::permissions(dir.filePath(QStringLiteral("new.def"))), QFile::permissions(plain));
}

TEST_F(FileSystemArchiveTest, ReadWriteAndAppendStartWithTheOldContent)
{
    QIODevice* device = open(target, QIODevice::ReadWrite);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->readAll(), "old content");
    // Reading everything moved the position to the end, so this adds to the 11 old bytes instead
    // of overwriting them.
    device->write(" and more");
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(KVTest::readFile(target), "old content and more");

    // With Append the device starts at the end, so the old content stays without being read first.
    device = open(target, QIODevice::WriteOnly | QIODevice::Append);
    ASSERT_NE(device, nullptr);
    device->write("!");
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(KVTest::readFile(target), "old content and more!");
}

TEST_F(FileSystemArchiveTest, SaveKeepsThePermissionsOfTheTarget)
{
    // This is 0640 in Unix terms, unlike the 0644 that a new file gets under the common umask 022,
    // so a save that lost the permissions would show.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QFile::setPermissions(target, permissions);
    QIODevice* device = open(target, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("x");
    ASSERT_TRUE(archive.closeFile(device));
    // Owner, group and others; the user bits depend on who runs the test.
    const QFile::Permissions fileBits = QFile::Permissions(0x7077);
    EXPECT_EQ(QFile::permissions(target) & fileBits, permissions & fileBits);
}

TEST_F(FileSystemArchiveTest, WritingIntoMissingFoldersCreatesThem)
{
    // None of the three folders exists yet.
    const QString path = dir.filePath(QStringLiteral("chars/kfm/sounds/kfm.snd"));
    QIODevice* device = open(path, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("snd");
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(KVTest::readFile(path), "snd");
}

TEST_F(FileSystemArchiveTest, PathsThatCannotBeOpenedGiveNullAndChangeNothing)
{
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    writeFile(dir.filePath(QStringLiteral("folder/inside.txt")), "inside");
    // Folders can't be opened as files, kfm.def is a file and so can't contain below.def, and the
    // empty name leads to the temporary folder itself.
    const struct
    {
        const char* path;
        QIODevice::OpenMode mode;
    } cases[] = {
        {"missing.def", QIODevice::ReadOnly},
        {"folder", QIODevice::ReadOnly},
        {"folder", QIODevice::WriteOnly},
        {"folder", QIODevice::ReadWrite},
        {"kfm.def/below.def", QIODevice::WriteOnly},
        {"kfm.def/below.def", QIODevice::ReadOnly},
        {"", QIODevice::ReadOnly},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(open(dir.filePath(QString::fromUtf8(c.path)), c.mode), nullptr) << c.path;
        // Checked after each case, so a file or folder created on the way to a failed open is
        // traced to the path that caused it.
        EXPECT_EQ(namesIn(dir.path()), (QStringList{QStringLiteral("folder"), QStringLiteral("kfm.def")}))
            << c.path;
    }
    EXPECT_EQ(KVTest::readFile(target), "old content");
    EXPECT_EQ(namesIn(dir.filePath(QStringLiteral("folder"))), QStringList{QStringLiteral("inside.txt")});
}

TEST_F(FileSystemArchiveTest, WriteErrorDuringSafeSaveKeepsTheOldFile)
{
    QIODevice* device = open(target, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    {
        KVTest::FileSizeLimit limit(4096);
        // The result of write() is not looked at: whether the error shows here or when buffered
        // bytes go out, closeFile has to report it. That is why closeFile stays within the scope
        // of the limit.
        device->write(QByteArray(64 * 1024, 'n'));
        EXPECT_FALSE(archive.closeFile(device));
    }
    EXPECT_EQ(KVTest::readFile(target), "old content");
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kfm.def")});
}

TEST_F(FileSystemArchiveTest, WriteErrorOnNewFileLeavesNoPartialFile)
{
    const QString path = dir.filePath(QStringLiteral("new.def"));
    QIODevice* device = open(path, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    {
        KVTest::FileSizeLimit limit(4096);
        device->write(QByteArray(64 * 1024, 'n'));
        EXPECT_FALSE(archive.closeFile(device));
    }
    // There is no old content to fall back on, so the failed save must leave no file at all.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(FileSystemArchiveTest, FailedCopyOfOldContentFailsTheReadWriteOpen)
{
    // Both modes begin with a copy of the old content, and 64 KB don't fit under the 4 KB limit. A
    // device that held just a part of it would cut the file short when committed, so the open
    // itself has to fail.
    writeFile(target, QByteArray(64 * 1024, 'o'));
    {
        KVTest::FileSizeLimit limit(4096);
        EXPECT_EQ(open(target, QIODevice::ReadWrite), nullptr);
        EXPECT_EQ(open(target, QIODevice::WriteOnly | QIODevice::Append), nullptr);
    }
    EXPECT_EQ(KVTest::readFile(target), QByteArray(64 * 1024, 'o'));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kfm.def")});
}

// The target turns into a folder while the save is written, so the rename cannot replace it.
class BlockedCommitTest : public FileSystemArchiveTest
{
protected:
    void SetUp() override
    {
        FileSystemArchiveTest::SetUp();
        device = open(target, QIODevice::WriteOnly);
        ASSERT_NE(device, nullptr);
        device->write("new content");
        // Has to follow the open, because openFile gives null for a path that is already a folder.
        QFile::remove(target);
        // The subfolder means that the obstacle can be cleared only by a recursive removal.
        QDir(dir.path()).mkpath(QStringLiteral("kfm.def/sub"));
    }

    // Still open when the test body starts; each test ends it with closeFile, which is where the
    // rename fails.
    QIODevice* device = nullptr;
};

TEST_F(BlockedCommitTest, NoKeepsTheNewContentUnderTheTemporaryName)
{
    QStringList titles;
    KV::FileSystemArchive::setQuestion([&](const QString& title, const QString& text) {
        titles << title;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Can't rename temporary file to '") + target));
        // False means No: closeFile stops trying and reports failure.
        return false;
    });
    EXPECT_FALSE(archive.closeFile(device));
    EXPECT_EQ(titles, QStringList{QStringLiteral("File rename error!")});

    const QStringList names = namesIn(dir.path());
    ASSERT_EQ(names.size(), 2);
    EXPECT_TRUE(QFileInfo(target).isDir());
    // The listing is sorted by name and the temporary name comes after kfm.def, so index 1 is the
    // file that was kept.
    EXPECT_EQ(KVTest::readFile(dir.filePath(names.at(1))), "new content");
}

TEST_F(BlockedCommitTest, YesTriesAgainAfterTheObstacleIsGone)
{
    int questions = 0;
    KV::FileSystemArchive::setQuestion([&](const QString&, const QString&) {
        ++questions;
        // Clears the way before answering, so the second attempt succeeds and the count stays at
        // one question.
        QDir(target).removeRecursively();
        return true;
    });
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kfm.def")});
    EXPECT_EQ(KVTest::readFile(target), "new content");
}

// The main window of a user who clears the obstacle and then dismisses the question.
class DismissingInterface : public KVTest::AskingInterface
{
public:
    explicit DismissingInterface(const QString& obstacle) : m_obstacle(obstacle) { setGlobalInterface(this); }

    Button ask(Severity severity, const QString& title, const QString& text, unsigned buttons,
               Button defaultButton) override
    {
        // Without this the rename would fail again after each answer that isn't No, and the
        // question would come back without end.
        QDir(m_obstacle).removeRecursively();
        return AskingInterface::ask(severity, title, text, buttons, defaultButton);
    }

private:
    QString m_obstacle;
};

TEST_F(BlockedCommitTest, WithoutAQuestionSetTheInterfaceAsksAndOnlyNoGivesUp)
{
    // The fixture sets no question of its own, so the archive turns to the global interface.
    KVTest::AskingInterface window;
    setGlobalInterface(&window);
    window.answer = KV::Interface::No;
    EXPECT_FALSE(archive.closeFile(device));
    ASSERT_EQ(window.questions.size(), 1);
    const KVTest::AskingInterface::Question& question = window.questions.first();
    EXPECT_EQ(question.severity, KV::Interface::Question);
    EXPECT_EQ(question.title, QStringLiteral("File rename error!"));
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("Can't rename temporary file to '") + target));
    EXPECT_EQ(question.buttons, unsigned(KV::Interface::Yes | KV::Interface::No));
    EXPECT_EQ(question.defaultButton, KV::Interface::NoButton);
}

TEST_F(BlockedCommitTest, WithNobodyToAskTheSaveGivesUpInsteadOfTryingForever)
{
    // An interface left over from an earlier test would be asked instead, and the case without one
    // would go untested.
    ASSERT_EQ(KV::Interface::instance(), nullptr);
    // Anything but No means another attempt, so a missing interface has to count as No or this
    // call would not return.
    EXPECT_FALSE(archive.closeFile(device));
    EXPECT_TRUE(QFileInfo(target).isDir());
}

TEST_F(BlockedCommitTest, ADismissedQuestionTriesAgain)
{
    // Registers itself as the global interface in its constructor, so closeFile finds it without
    // further setup.
    DismissingInterface window(target);
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(window.questions.size(), 1);
    EXPECT_EQ(KVTest::readFile(target), "new content");
}

TEST_F(FileSystemArchiveTest, DiscardDropsOnlyWhatThisDeviceWrote)
{
    QIODevice* device = open(target, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("new content");
    archive.discardFile(device);
    EXPECT_EQ(KVTest::readFile(target), "old content");
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kfm.def")});

    device = open(target, QIODevice::ReadOnly);
    ASSERT_NE(device, nullptr);
    // A device opened for reading has written nothing, so discarding it must leave the existing
    // file in place.
    archive.discardFile(device);
    EXPECT_EQ(KVTest::readFile(target), "old content");

    const QString created = dir.filePath(QStringLiteral("new.def"));
    device = open(created, QIODevice::WriteOnly);
    ASSERT_NE(device, nullptr);
    device->write("x");
    archive.discardFile(device);
    EXPECT_FALSE(QFile::exists(created));
}

TEST_F(FileSystemArchiveTest, ReadingDoesNotTouchTheFile)
{
    QIODevice* device = open(target, QIODevice::ReadOnly);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->readAll(), "old content");
    EXPECT_TRUE(archive.closeFile(device));
    EXPECT_EQ(namesIn(dir.path()), QStringList{QStringLiteral("kfm.def")});
    // Closing the null that a failed open gives counts as a failure, not as a finished save.
    EXPECT_FALSE(archive.closeFile(nullptr));
}

TEST_F(FileSystemArchiveTest, QueriesAnswerForFilesAndFolders)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    writeFile(dir.filePath(QStringLiteral("sub/b.air")), "b");
    QFile::link(target, dir.filePath(QStringLiteral("sub/link.def")));
    const QString sub = dir.filePath(QStringLiteral("sub"));

    EXPECT_TRUE(archive.fileExists(target));
    EXPECT_FALSE(archive.fileExists(sub));
    EXPECT_TRUE(archive.directoryExists(sub));
    EXPECT_FALSE(archive.directoryExists(target));
    // A path without a file counts as writable, since a save may create it.
    EXPECT_TRUE(archive.isWritable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_TRUE(archive.isWritable(target));
    // The link to kfm.def is missing from the list although QDir::Files alone would include it:
    // entries() leaves symbolic links out.
    EXPECT_EQ(archive.entries(sub, QDir::Files, QDir::Name), QStringList{QStringLiteral("b.air")});
    // The name filter applies to folders as well, so sub is not listed.
    EXPECT_EQ(archive.entries(dir.path(), {QStringLiteral("*.def")}, QDir::AllEntries, QDir::Name),
              QStringList{QStringLiteral("kfm.def")});
    EXPECT_EQ(archive.absoluteFileName(target), target);
    // Here absoluteFilePath gives the folder and absoluteFileName the whole path, unlike
    // QFileInfo, whose absoluteFilePath includes the file name.
    EXPECT_EQ(archive.absoluteFilePath(target), dir.path());
    // An empty name stays empty instead of turning into the current folder.
    EXPECT_TRUE(archive.absoluteFileName(QString()).isEmpty());
    EXPECT_TRUE(archive.absoluteFilePath(QString()).isEmpty());
    EXPECT_TRUE(archive.name().isEmpty());
    EXPECT_TRUE(archive.path().isEmpty());
    EXPECT_FALSE(archive.isReadOnly());

    // These releases have no matching addRef; the shared instance must survive them, as other code
    // keeps using it.
    archive.release();
    archive.release();
    EXPECT_EQ(KV::FileSystemArchive::instance(), &archive);
}

TEST_F(FileSystemArchiveTest, RemoveAndRenameReportTheirResult)
{
    const QString renamed = dir.filePath(QStringLiteral("renamed.def"));
    EXPECT_TRUE(archive.renameFile(target, renamed));
    // The first rename took the source away, so repeating it fails.
    EXPECT_FALSE(archive.renameFile(target, renamed));
    EXPECT_TRUE(archive.removeFile(renamed));
    EXPECT_FALSE(archive.removeFile(renamed));
}

} // namespace
