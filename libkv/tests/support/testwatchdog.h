#pragma once

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace KVTest {

// Ends a test process that hangs well before the test runner's own time-out, and says where:
// a test (or what follows it: a suite's tear-down, the next one's set-up) still running
// after the test limit, or the start or the exit still running after the exit limit. The main thread then gets SIGABRT, whose sanitizer report is its stack.
// Made once by the shared main and never destroyed: its thread watches until the process is
// gone, static destructors included.
class TestWatchdog
{
public:
    // Watches the calling thread and every test Google Test runs from now on.
    static TestWatchdog& start(std::chrono::seconds testLimit, std::chrono::seconds exitLimit);

    void testStarted(const std::string& name);
    void testEnded(const std::string& name);
    // The tests have ended: the rest of the process has the exit limit.
    void exiting();

private:
    using Clock = std::chrono::steady_clock;

    TestWatchdog(std::chrono::seconds testLimit, std::chrono::seconds exitLimit);
    void arm(std::string what, std::chrono::seconds limit);
    void watch();
    [[noreturn]] void report(const std::string& what, std::chrono::seconds limit);

    const std::chrono::seconds m_testLimit;
    const std::chrono::seconds m_exitLimit;
    const pthread_t m_mainThread;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_what; // what runs now
    std::chrono::seconds m_limit{0};
    Clock::time_point m_deadline;
};

} // namespace KVTest
