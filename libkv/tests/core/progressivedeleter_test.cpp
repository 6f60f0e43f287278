#include "kv/core/object.h"
#include "kv/core/progressivedeleter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

using KV::ProgressiveDeleter;

namespace {

// Logs its id when deleted.
class Tracked : public ProgressiveDeleter::Object
{
public:
    Tracked(int id, std::vector<int>& log) : m_id(id), m_log(log) {}
    ~Tracked() override { m_log.push_back(m_id); }

private:
    int m_id;
    std::vector<int>& m_log;
};

class Released : public KV::Object
{
public:
    explicit Released(int& releases) : m_releases(releases) {}
    void release() override { ++m_releases; }

private:
    int& m_releases;
};

struct Deleter : ::testing::Test
{
    // The clock starts before anything is queued, so before the deleter's timer: on a busy
    // machine the first tick may come soon after the event loop starts running.
    Deleter() { clock.start(); }
    // Nothing a test queued survives it.
    ~Deleter() override { ProgressiveDeleter::deleteAll(); }

    // Runs the event loop until `count` objects are logged or `limit` ms pass, and keeps
    // the time of each deletion since the test began.
    void runUntilDeleted(size_t count, int limit = 2000)
    {
        QElapsedTimer timer;
        timer.start();
        size_t seen = log.size();
        while (log.size() < count && timer.elapsed() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            for (; seen < log.size(); ++seen)
                times.push_back(clock.nsecsElapsed());
        }
    }

    QElapsedTimer clock;
    std::vector<int> log;
    std::vector<qint64> times;
};

} // namespace

TEST_F(Deleter, DeletesOneObjectPerTickInOrder)
{
    for (int id = 0; id < 3; ++id)
        ProgressiveDeleter::enqueue(new Tracked(id, log));
    EXPECT_TRUE(log.empty()); // nothing before the event loop runs
    runUntilDeleted(3);
    ASSERT_EQ(log, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(times.size(), 3u);
    // One object per 10 ms tick. A late tick is followed by one on the original schedule,
    // so gaps between deletions may be short; counted from the queueing, deletion i never
    // comes before tick i + 1 (Qt may fire a coarse timer up to 5% early).
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_GE(times[i], qint64(i + 1) * 9'000'000) << i;
}

TEST_F(Deleter, EntriesGoBeforeTheDataTheyWaitOn)
{
    auto* archive = new Tracked(100, log);
    for (int id = 0; id < 3; ++id)
        ProgressiveDeleter::enqueue(new Tracked(id, log), archive);
    ProgressiveDeleter::enqueue(archive);
    runUntilDeleted(4);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 100}));
}

TEST_F(Deleter, AnObjectStillWaitedOnIsPassedOver)
{
    // The archive comes to the front first; each tick deletes the next deletable entry
    // and moves the archive to the back.
    auto* archive = new Tracked(100, log);
    ProgressiveDeleter::enqueue(archive);
    ProgressiveDeleter::enqueue(new Tracked(0, log), archive);
    ProgressiveDeleter::enqueue(new Tracked(1, log), archive);
    runUntilDeleted(1);
    EXPECT_EQ(log, std::vector<int>{0});
    runUntilDeleted(3);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 100}));
}

TEST_F(Deleter, DeleteAllDeletesEverythingNowInOrder)
{
    auto* archive = new Tracked(100, log);
    ProgressiveDeleter::enqueue(archive);
    for (int id = 0; id < 3; ++id)
        ProgressiveDeleter::enqueue(new Tracked(id, log), archive);
    ProgressiveDeleter::deleteAll();
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 100}));
    // The stopped deleter has nothing left for later ticks.
    runUntilDeleted(5, 50);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(Deleter, PassingOverALongChainDoesNotRecurse)
{
    // Each object must outlive the next: the first tick passes over all but the last,
    // which a recursive pass could not survive.
    constexpr int count = 200000;
    auto* previous = new Tracked(0, log);
    ProgressiveDeleter::enqueue(previous);
    for (int id = 1; id < count; ++id) {
        auto* next = new Tracked(id, log);
        ProgressiveDeleter::enqueue(next, previous);
        previous = next;
    }
    runUntilDeleted(1);
    ASSERT_EQ(log, std::vector<int>{count - 1});
    ProgressiveDeleter::deleteAll();
    ASSERT_EQ(log.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(log[size_t(i)], count - 1 - i);
}

TEST_F(Deleter, CoreObjectsAreReleasedNotDeleted)
{
    int releases = 0;
    Released object(releases);
    ProgressiveDeleter::enqueue(&object);
    ProgressiveDeleter::deleteAll();
    EXPECT_EQ(releases, 1);
}

TEST_F(Deleter, BadInputIsIgnored)
{
    ProgressiveDeleter::enqueue(static_cast<ProgressiveDeleter::Object*>(nullptr));
    ProgressiveDeleter::enqueue(static_cast<KV::Object*>(nullptr));
    auto* twice = new Tracked(1, log);
    ProgressiveDeleter::enqueue(twice);
    ProgressiveDeleter::enqueue(twice);
    auto* self = new Tracked(2, log);
    ProgressiveDeleter::enqueue(self, self);
    ProgressiveDeleter::deleteAll();
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

TEST_F(Deleter, ACycleIsBrokenInsteadOfKeptForever)
{
    // a and b wait on each other; c waits on a.
    auto* a = new Tracked(1, log);
    auto* b = new Tracked(2, log);
    auto* c = new Tracked(3, log);
    ProgressiveDeleter::enqueue(a, b);
    ProgressiveDeleter::enqueue(b, a);
    ProgressiveDeleter::enqueue(c, a);
    runUntilDeleted(3);
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.front(), 3); // c has nothing waiting on it
}

namespace {

// Says on the standard error whether the application still existed when it went.
class ExitWitness : public ProgressiveDeleter::Object
{
public:
    explicit ExitWitness(const char* name) : m_name(name) {}
    ~ExitWitness() override
    {
        std::fprintf(stderr, "%s deleted %s the application\n", m_name,
                     QCoreApplication::instance() ? "with" : "after");
    }

private:
    const char* m_name;
};

void queueLate()
{
    ProgressiveDeleter::enqueue(new ExitWitness("late"));
}

// Run in a process of its own by the test below. The end routine comes before the
// deleter's, as the plug-in's emulator's does, so it runs after the deleter's drain.
TEST(DeleterAtExit, DISABLED_LeavesObjectsQueued)
{
    qAddPostRoutine(queueLate);
    ProgressiveDeleter::enqueue(new ExitWitness("queued"));
}

TEST(DeleterAtExit, EverythingGoesWhileTheApplicationExists)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DeleterAtExit.DISABLED_LeavesObjectsQueued"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    for (const char* line : {"queued deleted with the application", "late deleted with the application"})
        EXPECT_TRUE(errors.contains(QLatin1String(line))) << line << "\n" << errors.toStdString();
}

} // namespace

// A holder of an object's life token tells a queued, deleted or replaced object from a
// standing one, by the token's address and serial, never by reading the object.
TEST_F(Deleter, AnObjectStandsUntilItIsQueuedOrDeleted)
{
    auto* queued = new Tracked(1, log);
    const quint64 serial = queued->life().serial();
    EXPECT_TRUE(KV::LifeToken::stands(&queued->life(), serial));
    EXPECT_EQ(queued->life().serial(), serial);
    ProgressiveDeleter::enqueue(queued);
    EXPECT_FALSE(KV::LifeToken::stands(&queued->life(), serial));
    EXPECT_EQ(queued->life().serial(), 0u) << "a queued object is never taken again";

    // The same memory, deleted and made again: a new serial.
    alignas(Tracked) unsigned char memory[sizeof(Tracked)];
    auto* first = new (memory) Tracked(2, log);
    const void* token = &first->life();
    const quint64 firstSerial = first->life().serial();
    first->~Tracked();
    EXPECT_FALSE(KV::LifeToken::stands(token, firstSerial));
    auto* second = new (memory) Tracked(3, log);
    EXPECT_NE(second->life().serial(), firstSerial);
    EXPECT_FALSE(KV::LifeToken::stands(token, firstSerial));
    second->~Tracked();
    EXPECT_FALSE(KV::LifeToken::stands(nullptr, 0));
}
