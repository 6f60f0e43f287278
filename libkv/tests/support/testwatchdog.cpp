#include "testwatchdog.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace KVTest {

namespace {

// Tells the watchdog about each test; Google Test owns it and deletes it at exit, the
// watchdog stays.
class Listener : public ::testing::EmptyTestEventListener
{
public:
    explicit Listener(TestWatchdog& watchdog) : m_watchdog(watchdog) {}
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        m_watchdog.testStarted(std::string(info.test_suite_name()) + '.' + info.name());
    }
    void OnTestEnd(const ::testing::TestInfo& info) override
    {
        m_watchdog.testEnded(std::string(info.test_suite_name()) + '.' + info.name());
    }

private:
    TestWatchdog& m_watchdog;
};

} // namespace

TestWatchdog& TestWatchdog::start(std::chrono::seconds testLimit, std::chrono::seconds exitLimit)
{
    // Never deleted: the process may hang in its static destructors too.
    static TestWatchdog* const watchdog = [&] {
        auto* made = new TestWatchdog(testLimit, exitLimit);
        made->arm("the start before the first test", testLimit);
        std::thread([made] { made->watch(); }).detach();
        ::testing::UnitTest::GetInstance()->listeners().Append(new Listener(*made));
        return made;
    }();
    return *watchdog;
}

TestWatchdog::TestWatchdog(std::chrono::seconds testLimit, std::chrono::seconds exitLimit)
    : m_testLimit(testLimit), m_exitLimit(exitLimit), m_mainThread(pthread_self())
{
}

void TestWatchdog::testStarted(const std::string& name)
{
    arm(name, m_testLimit);
}

void TestWatchdog::testEnded(const std::string& name)
{
    // A suite's set-up and tear-down run between tests.
    arm("what follows " + name, m_testLimit);
}

void TestWatchdog::exiting()
{
    arm("the exit after the tests", m_exitLimit);
}

void TestWatchdog::arm(std::string what, std::chrono::seconds limit)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_what = std::move(what);
        m_limit = limit;
        m_deadline = Clock::now() + limit;
    }
    m_changed.notify_one();
}

void TestWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_changed.wait_until(lock, m_deadline);
        if (Clock::now() >= m_deadline)
            report(m_what, m_limit);
    }
}

void TestWatchdog::report(const std::string& what, std::chrono::seconds limit)
{
    std::fprintf(stderr, "\n%s has not ended within %lld s: it hangs. The main thread's stack follows.\n",
                 what.c_str(), static_cast<long long>(limit.count()));
    std::fflush(stderr);
    pthread_kill(m_mainThread, SIGABRT);
    // A main thread that cannot take the signal ends with the process.
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::abort();
}

} // namespace KVTest
