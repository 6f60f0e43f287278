#include "killedsave.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

// Present in a sanitized build only.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace KVTest {

namespace {

// A child that hangs (a question nobody answers) ends here.
constexpr unsigned childSeconds = 20;
// More random numbers than a save draws.
constexpr unsigned long long drawsPerChild = 4096;

enum class End { Finished, Failed, Killed, Other };

// Runs `save` in a forked child whose files may not grow past `limit` bytes. With the signal
// at its default a write beyond the limit kills the child there, as a crash at that point of
// the save would; ignored, the write fails as on a full disk.
End saveInChild(const std::function<bool()>& save, rlim_t limit, bool kill)
{
    // A child draws the names of its temporary files from the caller's random numbers: these
    // move on, so that no child meets the names an earlier one left behind, as a new process
    // would not.
    QRandomGenerator::global()->discard(drawsPerChild);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const rlimit size{limit, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &size);
        ::signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
        ::alarm(childSeconds);
        ::_exit(save() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return End::Other;
    if (WIFSIGNALED(status))
        return WTERMSIG(status) == SIGXFSZ ? End::Killed : End::Other;
    return WEXITSTATUS(status) == 0 ? End::Finished : End::Failed;
}

const char* endName(End end)
{
    switch (end) {
    case End::Finished:
        return "finished";
    case End::Failed:
        return "failed";
    case End::Killed:
        return "killed";
    case End::Other:
        break;
    }
    return "ended otherwise";
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool putBack(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList folderEntries(const QString& path)
{
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_previous);
    m_previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_previous);
    ::signal(SIGXFSZ, m_previousHandler);
}

void expectKillsLeaveOldOrNew(const KilledSave& save, int points)
{
    SCOPED_TRACE(save.what);
    QElapsedTimer clock;
    clock.start();
    const QByteArray old = bytesOf(save.target);
    const QStringList beside = folderEntries(save.target);
    ASSERT_EQ(saveInChild(save.save, RLIM_INFINITY, true), End::Finished);
    const QByteArray saved = bytesOf(save.target);
    ASSERT_NE(saved, old) << "the change reaches the file";
    ASSERT_TRUE(putBack(save.target, old));
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE("seed " + std::to_string(seed));
    QRandomGenerator random(seed);
    // A fork costs with every page the caller holds: the sanitizer gives back what it keeps of
    // freed memory.
    if (__sanitizer_purge_allocator)
        __sanitizer_purge_allocator();
    int killed = 0;
    for (int point = 0; point < points; ++point) {
        // A random point within each of `points` equal parts of the new file.
        const auto limit = rlim_t((qint64(point) * saved.size() + qint64(random.bounded(saved.size()))) / points);
        const End end = saveInChild(save.save, limit, true);
        killed += end == End::Killed;
        const QByteArray now = bytesOf(save.target);
        EXPECT_TRUE(end == End::Killed || end == End::Finished) << "at " << limit << " bytes: " << endName(end);
        EXPECT_TRUE(now == old || now == saved) << "at " << limit << " bytes";
        EXPECT_EQ(folderEntries(save.target), beside) << "at " << limit << " bytes";
        if (now != old) {
            ASSERT_TRUE(putBack(save.target, old));
        }
    }
    EXPECT_GT(killed, points / 2) << "the points lie within the save";
    std::printf("[ killed saves ] %s: %d points, %lld ms\n", save.what, points, static_cast<long long>(clock.elapsed()));
}

void expectFullDiskKeepsOld(const KilledSave& save)
{
    SCOPED_TRACE(save.what);
    const QByteArray old = bytesOf(save.target);
    const QStringList beside = folderEntries(save.target);
    EXPECT_EQ(saveInChild(save.save, rlim_t(old.size() / 2), false), End::Failed);
    EXPECT_EQ(bytesOf(save.target), old);
    EXPECT_EQ(folderEntries(save.target), beside);
}

} // namespace KVTest
