/*
 * Tests the watcher that notices when open files are changed from outside. A WatchedFile reports
 * the path it loads or saves, the tests then change the file on disk, and settle() runs the event
 * loop so that notifications can arrive. Afterwards they check which questions were asked and how
 * often each object was reloaded. The questions go to a lambda set in SetUp or, once that is
 * removed, to the global interface.
 */
#include "archive/archivetestsupport.h"
#include "support/askinginterface.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/archive/filewatchermanager.h"
#include "kv/archive/filewatchobject.h"
#include "kv/core/names.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ArchiveTest;

namespace {

KV::FileSystemArchive& disk()
{
    return *KV::FileSystemArchive::instance();
}

// A document that stands for one file on disk.
class WatchedFile : public KV::FileWatchObject
{
public:
    QString fileName() const override { return m_path; }
    void reload() override { ++reloads; }

    // Reports the path as loaded without reading the file. A copy is reported as such and leaves
    // fileName() as it was.
    void load(const QString& path, KV::Archive& archive = disk(), bool copy = false)
    {
        fileLoaded(archive, path, copy);
        if (!copy)
            m_path = path;
    }

    // Saves as an editor does: open, report, write, close (or discard).
    bool save(const QString& path, const QByteArray& content, bool keep = true)
    {
        QIODevice* device = disk().openFile(path, QIODevice::WriteOnly);
        // Returns before fileSaved, so a save that could not start is not reported.
        if (!device)
            return false;
        // At this point the disk still holds the old content, since the new one takes its place
        // only in closeFile.
        fileSaved(disk(), path, false);
        m_path = path;
        device->write(content);
        if (keep)
            return disk().closeFile(device);
        // The save has been reported by now but doesn't take place, which is the state that
        // SaveThatNeverHappenedHidesNoOutsideChange needs.
        disk().discardFile(device);
        return false;
    }

    int reloads = 0;

private:
    QString m_path;
};

class FileWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("kfm.def"));
        writeFile(path, "[Info]\n");
        KV::FileWatcherManager::setQuestion([this](const QString& title, const QString& text) {
            titles << title;
            texts << text;
            // Runs while the manager waits for the answer, as other things can happen while a real
            // dialog is open.
            if (onQuestion)
                onQuestion();
            return answer;
        });
    }

    // The lambda captures this fixture, which is gone after the test.
    void TearDown() override { KV::FileWatcherManager::setQuestion(nullptr); }

    // Lets the watcher's notifications arrive; stops early once `questions` have been asked.
    void settle(int questions = -1)
    {
        // With the default of -1 the condition is not met, so the full time passes; tests that
        // expect no question depend on that.
        settleUntil([&] { return questions >= 0 && titles.size() >= questions; });
    }

    void settleUntil(const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        // Polls every 20 ms for up to 400 ms; qWait processes events meanwhile, without which no
        // notification would be delivered.
        while (timer.elapsed() < 400 && !done())
            QTest::qWait(20);
        // The condition can hold as soon as the question is asked, so this leaves time for the
        // reloads after it and for a surplus question to show up.
        QTest::qWait(50);
    }

    QTemporaryDir dir;
    QString path;
    QStringList titles;
    QStringList texts;
    bool answer = true;
    std::function<void()> onQuestion;
};

TEST_F(FileWatcherTest, OwnSaveAsksNothingAndAnOutsideChangeAfterItAsks)
{
    WatchedFile file;
    file.load(path);
    ASSERT_TRUE(file.save(path, "[Info]\nname = \"kfm\"\n"));
    settle();
    EXPECT_TRUE(titles.isEmpty());
    EXPECT_EQ(file.reloads, 0);

    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    ASSERT_EQ(titles, QStringList{QStringLiteral("File modified")});
    EXPECT_EQ(texts.first(),
              QStringLiteral("The file '%1' has been modified. Do you want to reload all other instances of this file now?")
                  .arg(path));
    EXPECT_EQ(file.reloads, 1);
}

TEST_F(FileWatcherTest, OutsideChangeRightAfterOwnSaveIsStillReported)
{
    WatchedFile file;
    file.load(path);
    ASSERT_TRUE(file.save(path, "[Info]\nname = \"kfm\"\n"));
    // Before our own save's notification is handled, another program writes.
    writeFile(path, "[Info]\nname = \"another program\"\n");
    settle(1);
    // Both writes may arrive as one notification, so a manager that simply skipped the next one
    // after its own save would miss this change.
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 1);
}

TEST_F(FileWatcherTest, SaveThatNeverHappenedHidesNoOutsideChange)
{
    WatchedFile file;
    file.load(path);
    // The save was reported and then discarded; if the manager went on expecting it, the outside
    // change below would be taken for it.
    EXPECT_FALSE(file.save(path, "discarded", false));
    settle();
    EXPECT_TRUE(titles.isEmpty());

    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 1);
}

TEST_F(FileWatcherTest, TwoHoldersAreAskedOnceAndBothReload)
{
    WatchedFile first;
    WatchedFile second;
    first.load(path);
    second.load(path);
    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(first.reloads, 1);
    EXPECT_EQ(second.reloads, 1);

    // One holder's own save is news for the other one.
    titles.clear();
    ASSERT_TRUE(first.save(path, "[Info]\nname = \"first\"\n"));
    // The list of titles was cleared above, or the earlier question would end the wait at once.
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(first.reloads, 1);
    // Only the second holder is behind the disk now, so its count rises to 2 while that of the
    // saver stays at 1.
    EXPECT_EQ(second.reloads, 2);
}

TEST_F(FileWatcherTest, NoReloadsNothing)
{
    answer = false;
    WatchedFile file;
    file.load(path);
    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 0);
}

TEST_F(FileWatcherTest, SaveAsMovesTheWatch)
{
    const QString newPath = dir.filePath(QStringLiteral("kfm2.def"));
    WatchedFile file;
    file.load(path);
    ASSERT_TRUE(file.save(newPath, "[Info]\n"));
    settle();

    writeFile(path, "[Info]\nname = \"old file changed\"\n");
    // Waits the full time, since a change to the old path must not be reported any more.
    settle();
    EXPECT_TRUE(titles.isEmpty());

    writeFile(newPath, "[Info]\nname = \"new file changed\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 1);
}

TEST_F(FileWatcherTest, DeletedFileAsksNothingUntilItComesBack)
{
    WatchedFile file;
    file.load(path);
    QFile::remove(path);
    settle();
    EXPECT_TRUE(titles.isEmpty());

    // Another program that saves by removing and writing anew.
    writeFile(path, "[Info]\nname = \"back\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 1);

    // A second change shows that the returned file is being watched again and was not just noticed
    // once.
    writeFile(path, "[Info]\nname = \"back and changed\"\n");
    // The titles are not cleared here, so the wait is for two questions in total.
    settle(2);
    EXPECT_EQ(titles.size(), 2);
}

TEST_F(FileWatcherTest, SaveToANewFileIsWatchedFromTheStart)
{
    const QString newPath = dir.filePath(QStringLiteral("new/kfm.cmd"));
    WatchedFile file;
    // Neither the file nor its folder exists yet; the save below creates both.
    file.load(newPath);
    ASSERT_TRUE(file.save(newPath, "[Command]\n"));
    settle();
    EXPECT_TRUE(titles.isEmpty());

    writeFile(newPath, "[Command]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(FileWatcherTest, CopiesAndOtherArchivesAreNotWatched)
{
    DiskArchive zip;
    WatchedFile inArchive;
    // The path leads to the watched folder on disk, but through an archive other than the
    // FileSystemArchive, and that decides.
    inArchive.load(path, zip);
    WatchedFile copy;
    copy.load(path, disk(), true);
    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle();
    EXPECT_TRUE(titles.isEmpty());
}

TEST_F(FileWatcherTest, PausedObjectSkipsOneNotification)
{
    WatchedFile file;
    file.load(path);
    file.pauseWatch(true);
    writeFile(path, "[Info]\nname = \"first\"\n");
    settle();
    EXPECT_TRUE(titles.isEmpty());

    // Nothing has ended the pause explicitly: it was used up by the first change, so this one is
    // reported.
    writeFile(path, "[Info]\nname = \"second change\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
}

TEST_F(FileWatcherTest, HolderGoneDuringTheQuestionIsNotReloaded)
{
    auto first = std::make_unique<WatchedFile>();
    WatchedFile second;
    first->load(path);
    second.load(path);
    // Destroys one holder between the notification and the reloads, so the manager can't rely on
    // holders it collected before asking.
    onQuestion = [&] { first.reset(); };
    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(second.reloads, 1);
}

TEST_F(FileWatcherTest, LastObjectTakesTheManagerWithIt)
{
    // The manager exists only while an object needs it, so there is none before the first load.
    EXPECT_EQ(KV::FileWatcherManager::instance(), nullptr);
    {
        WatchedFile file;
        file.load(path);
        ASSERT_NE(KV::FileWatcherManager::instance(), nullptr);
        EXPECT_TRUE(KV::FileWatcherManager::instance()->isWatching(path));
    }
    EXPECT_EQ(KV::FileWatcherManager::instance(), nullptr);

    // Loading creates a new manager, which still uses the question from SetUp, as that is kept
    // apart from any one manager.
    WatchedFile again;
    again.load(path);
    writeFile(path, "[Info]\nname = \"outside\"\n");
    settle(1);
    EXPECT_EQ(again.reloads, 1);
}

// A main window whose configuration holds one value of "enable_file_watcher".
class WatcherOptionInterface : public KVTest::AskingInterface
{
public:
    explicit WatcherOptionInterface(bool enabled)
        : m_enabled(enabled)
    {
        setGlobalInterface(this);
    }

    QVariant option(const QString& key, const QVariant& defaultValue) const override
    {
        // Other keys get the caller's default, so just the watcher option is under the test's
        // control.
        return key == QLatin1String(KV::Names::enableFileWatcher) ? QVariant(m_enabled) : defaultValue;
    }

private:
    bool m_enabled;
};

TEST_F(FileWatcherTest, OptionOffReportsNothingAndKeepsWatching)
{
    WatchedFile file;
    file.load(path);
    {
        WatcherOptionInterface off(false);
        writeFile(path, "[Info]\nname = \"unreported\"\n");
        settle();
        EXPECT_TRUE(titles.isEmpty());
        // The option silences the reports but leaves the watch in place, so turning it on again
        // needs no new load.
        EXPECT_TRUE(KV::FileWatcherManager::instance()->isWatching(path));
    }
    WatcherOptionInterface on(true);
    writeFile(path, "[Info]\nname = \"reported\"\n");
    settle(1);
    // One question, not two: the change made while the option was off is not reported later.
    EXPECT_EQ(titles.size(), 1);
    EXPECT_EQ(file.reloads, 1);
}

TEST_F(FileWatcherTest, WithoutAQuestionSetTheInterfaceAsksAndNoIsTheDefault)
{
    // Removes the lambda from SetUp so that the manager turns to the interface.
    KV::FileWatcherManager::setQuestion(nullptr);
    WatchedFile file;
    file.load(path);
    WatcherOptionInterface window(true);
    writeFile(path, "[Info]\nname = \"unanswered\"\n");
    // settle() counts the titles of the fixture's lambda, which stay empty here, so the wait looks
    // at the window's own list.
    settleUntil([&] { return window.questions.size() >= 1; });
    ASSERT_EQ(window.questions.size(), 1);
    const KVTest::AskingInterface::Question& question = window.questions.first();
    EXPECT_EQ(question.severity, KV::Interface::Question);
    EXPECT_EQ(question.title, QStringLiteral("File modified"));
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("The file '%1' has been modified.").arg(path)));
    EXPECT_EQ(question.buttons, unsigned(KV::Interface::Yes | KV::Interface::No));
    EXPECT_EQ(question.defaultButton, KV::Interface::No);
    // The window was given no answer, and anything short of Yes leaves the file as it is.
    EXPECT_EQ(file.reloads, 0);

    window.answer = KV::Interface::Yes;
    writeFile(path, "[Info]\nname = \"reloaded\"\n");
    settleUntil([&] { return window.questions.size() >= 2; });
    EXPECT_EQ(window.questions.size(), 2);
    EXPECT_EQ(file.reloads, 1);
    // Shows that the fixture's lambda was not asked in either round.
    EXPECT_TRUE(titles.isEmpty());
}

} // namespace
