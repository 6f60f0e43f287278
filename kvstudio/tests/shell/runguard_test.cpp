/*
 * Checks the run guard inside one process: several RunGuard objects with the same key play the
 * owner and the later instances. The later one puts paths into the slots of the shared channel
 * with addOpenFile(); the owner's thread, once started, empties them and emits the paths, which
 * OpenedFiles collects. Tests therefore take the guard with tryToRun(), connect the receiver and
 * only then call start().
 */
#include "shell/openedfiles.h"
#include "shell/runguard.h"

#include <QElapsedTimer>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a channel of its own.
QString freshKey()
{
    // The random part keeps tests, and test programs running side by side, from meeting in one
    // channel.
    return QStringLiteral("shell_test_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

TEST(RunGuard, KeysAreDigestsOfTheGuardKey)
{
    // Pins the digest exactly, since instances meet only if they derive the same keys; 40
    // characters are 20 bytes in hexadecimal.
    EXPECT_EQ(RunGuard::generateKeyHash(QStringLiteral("orn_korvane"), QStringLiteral("_sharedmemKey")).size(), 40);
    EXPECT_EQ(RunGuard::generateKeyHash(QStringLiteral("abc"), QString()),
              QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
}

TEST(RunGuard, SecondInstanceHandsItsFilesToTheOwnerInOrder)
{
    const QString key = freshKey();
    RunGuard owner(key);
    ASSERT_TRUE(owner.tryToRun());
    EXPECT_FALSE(owner.isAnotherRunning());

    RunGuard second(key);
    EXPECT_TRUE(second.isAnotherRunning());
    EXPECT_FALSE(second.tryToRun());
    // The longest path a slot takes; one of slotUnits characters is refused, as the next test
    // shows.
    const QString longest(RunGuard::slotUnits - 1, QLatin1Char('p'));
    EXPECT_TRUE(second.addOpenFile(longest));
    EXPECT_TRUE(second.addOpenFile(QStringLiteral("/b/short.def")));
    EXPECT_TRUE(second.addOpenFile(QStringLiteral("/c.def")));

    // The three paths were put in before the owner's thread runs, so the channel has to keep them
    // until it is read.
    OpenedFiles opened(owner);
    owner.start();
    ASSERT_TRUE(opened.waitForCount(3));
    EXPECT_EQ(opened.paths(), (QStringList{longest, QStringLiteral("/b/short.def"), QStringLiteral("/c.def")}));

    // The emptied slot 0 is used again and holds nothing of the longer path before.
    EXPECT_TRUE(second.addOpenFile(QStringLiteral("/d.def")));
    ASSERT_TRUE(opened.waitForCount(4));
    EXPECT_EQ(opened.paths().last(), QStringLiteral("/d.def"));
}

TEST(RunGuard, FullChannelAndOversizedPathsAreRefused)
{
    const QString key = freshKey();
    RunGuard owner(key);
    ASSERT_TRUE(owner.tryToRun());
    RunGuard second(key);
    EXPECT_FALSE(second.addOpenFile(QString(RunGuard::slotUnits, QLatin1Char('p'))));
    // The owner is not started yet, so nothing empties a slot and the channel fills up.
    for (int i = 0; i < RunGuard::slotCount; ++i)
        EXPECT_TRUE(second.addOpenFile(QStringLiteral("/f%1").arg(i)));
    EXPECT_FALSE(second.addOpenFile(QStringLiteral("/eleventh")));

    OpenedFiles opened(owner);
    owner.start();
    ASSERT_TRUE(opened.waitForCount(RunGuard::slotCount));
    // Time for one more poll, in which a repeated or a refused path would show up.
    QTest::qWait(1500);
    EXPECT_EQ(opened.paths().size(), RunGuard::slotCount);
    // Numbering starts at 0, so with ten slots the last path accepted is "/f9".
    EXPECT_EQ(opened.paths().last(), QStringLiteral("/f9"));
}

TEST(RunGuard, NoOwnerMeansNothingIsHandedOver)
{
    RunGuard lone(freshKey());
    EXPECT_FALSE(lone.isAnotherRunning());
    EXPECT_FALSE(lone.addOpenFile(QStringLiteral("/x.def")));
}

// Closing the program ends the polling thread at once, not at its next poll.
TEST(RunGuard, StoppingDoesNotWaitForThePoll)
{
    QElapsedTimer timer;
    qint64 stopping = 0;
    for (int i = 0; i < 5; ++i) {
        auto owner = std::make_unique<RunGuard>(freshKey());
        ASSERT_TRUE(owner->tryToRun());
        owner->start();
        // Lets the thread get into its wait, so that the stop has a wait to interrupt.
        QTest::qWait(20);
        timer.start();
        owner.reset();
        stopping += timer.elapsed();
    }
    // That is 30 ms for each stop; sitting out a one-second poll even once would exceed the sum.
    EXPECT_LT(stopping, 150) << "five stops, in ms";
}

TEST(RunGuard, ChannelGoesWithItsOwner)
{
    const QString key = freshKey();
    {
        RunGuard owner(key);
        ASSERT_TRUE(owner.tryToRun());
        // The guard is destroyed at the end of this block with its thread running, and the key
        // must be free again after that.
        owner.start();
    }
    RunGuard next(key);
    EXPECT_FALSE(next.isAnotherRunning());
    EXPECT_TRUE(next.tryToRun());
}

} // namespace
