// The external debug process over a real child: reads from its pages, across a boundary and
// outside its memory, writes refused, Wine for ".exe" programs, and terminating a child that
// ignores SIGTERM.
#include "debugger/process/nativedebugprocess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <iterator>
#include <vector>

namespace {

// Reads the memory of a real child process and checks each result against bytes it can compute
// itself. The fixture copies and starts the debuggee, then waits for the file in which the child
// leaves the address of its pages. Tests queue reads with readMemory, let processMemoryAccess
// carry them out, and look at what record stored in a Served. The byte expected at an offset is
// (offset * 7 + 3) mod 256, so offset 100 gives 703 mod 256 = 191.
unsigned char pattern(std::uint32_t offset)
{
    return static_cast<unsigned char>(offset * 7 + 3);
}

struct Served
{
    int calls = 0;
    bool ok = false;
};

// userData has to point to a Served that outlives the request, because a read calls back later,
// from processMemoryAccess.
void record(void* userData, bool ok)
{
    auto* served = static_cast<Served*>(userData);
    ++served->calls;
    served->ok = ok;
}

class DebugProcessTest : public ::testing::Test
{
protected:
    // Copies the debuggee into a temporary folder under name and starts it; its pages' address.
    std::uint32_t startDebuggee(const QString& name)
    {
        // name may hold a subfolder, as in "game/engine.exe"; QFile::copy does not create folders,
        // so the caller makes it first.
        const QString program = folder.filePath(name);
        EXPECT_TRUE(QFile::copy(QStringLiteral(KV_DEBUGGEE), program));
        // The copy needs the owner's execute bit, or it could not be started.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString addressFile = folder.filePath(QStringLiteral("address.txt"));
        EXPECT_TRUE(process.start(program, {addressFile}));
        QElapsedTimer timer;
        timer.start();
        QFile file(addressFile);
        while (timer.elapsed() < 10000) {
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray text = file.readAll().trimmed();
                file.close();
                // The child may have created the file without having written to it yet, so an
                // empty file is polled again like a missing one.
                if (!text.isEmpty())
                    return std::uint32_t(text.toULong(nullptr, 16));
            }
            QThread::msleep(20);
        }
        ADD_FAILURE() << "the debuggee gave no address";
        // ADD_FAILURE does not end the test, so callers check for 0 before using the address.
        return 0;
    }

    // Declared before process, so it is destroyed after it and the folder is still there while the
    // process object shuts down.
    QTemporaryDir folder;
    NativeDebugProcess process;
};

TEST_F(DebugProcessTest, ReadsPagesAcrossTheBoundaryWithOneCallback)
{
    const std::uint32_t base = startDebuggee(QStringLiteral("debuggee"));
    ASSERT_NE(base, 0u);
    const std::uint32_t page = process.pageSize();
    EXPECT_EQ(page, std::uint32_t(sysconf(_SC_PAGESIZE)));

    // With 4096-byte pages the third case reads offsets 4092 to 4099, four bytes on either side of
    // the boundary; the last case is the final byte of the second page.
    struct Case
    {
        std::uint32_t offset;
        std::uint32_t size;
    } cases[] = {{0, 16}, {100, 4}, {page - 4, 8}, {page, page}, {2 * page - 1, 1}};
    std::vector<std::vector<unsigned char>> buffers;
    // Sized up front, since the queued requests keep pointers to its elements. buffers may grow
    // meanwhile: moving an inner vector leaves its data where it was.
    std::vector<Served> served(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        buffers.emplace_back(cases[i].size, 0);
        process.readMemory(base + cases[i].offset, buffers[i].data(), cases[i].size, &served[i], record);
    }
    Served dropped;
    unsigned char none = 0;
    // A request for address 0 gets no callback, not even a false one, and must not disturb the
    // five queued before it.
    process.readMemory(0, &none, 1, &dropped, record);
    EXPECT_FALSE(process.processMemoryAccess());
    EXPECT_EQ(dropped.calls, 0);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(served[i].calls, 1) << i;
        EXPECT_TRUE(served[i].ok) << i;
        for (std::uint32_t b = 0; b < cases[i].size; ++b)
            ASSERT_EQ(buffers[i][b], pattern(cases[i].offset + b)) << i << " byte " << b;
    }
}

TEST_F(DebugProcessTest, UnreadableMemoryAndWritesCallBackFalse)
{
    const std::uint32_t base = startDebuggee(QStringLiteral("debuggee"));
    ASSERT_NE(base, 0u);
    // The second read starts four bytes before the end of the two pages; a half-readable range has
    // to fail as a whole.
    struct Case
    {
        std::uint32_t address;
        std::uint32_t size;
    } cases[] = {{0x1000, 4}, {base + 2 * process.pageSize() - 4, 8}}; // unmapped; running off the end
    for (const Case& c : cases) {
        Served served;
        std::vector<unsigned char> buffer(c.size);
        process.readMemory(c.address, buffer.data(), c.size, &served, record);
        process.processMemoryAccess();
        EXPECT_EQ(served.calls, 1);
        EXPECT_FALSE(served.ok);
    }
    Served written;
    const unsigned char byte = 1;
    // A refused write calls back from within writeMemory; no processMemoryAccess is needed.
    process.writeMemory(base, &byte, 1, &written, record);
    EXPECT_EQ(written.calls, 1);
    EXPECT_FALSE(written.ok);
}

TEST_F(DebugProcessTest, WindowsProgramsRunThroughWineInTheirFolder)
{
    const QByteArray path = qgetenv("PATH");
    const QString log = folder.filePath(QStringLiteral("wine.log"));
    qputenv("PATH", QByteArray(KV_FAKE_WINE_DIR) + ':' + path);
    qputenv("KV_FAKE_WINE_LOG", QFile::encodeName(log));
    QDir().mkpath(folder.filePath(QStringLiteral("game")));
    const std::uint32_t base = startDebuggee(QStringLiteral("game/engine.exe"));
    qputenv("PATH", path);
    ASSERT_NE(base, 0u);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromLocal8Bit(file.readAll().trimmed())), QDir(folder.filePath(QStringLiteral("game"))));
    Served served;
    unsigned char byte = 0;
    process.readMemory(base + 9, &byte, 1, &served, record);
    process.processMemoryAccess();
    EXPECT_TRUE(served.ok);
    EXPECT_EQ(byte, pattern(9));
}

TEST_F(DebugProcessTest, TerminateKillsAChildThatIgnoresTheRequest)
{
    process.terminate(); // not running: nothing
    ASSERT_NE(startDebuggee(QStringLiteral("debuggee")), 0u);
    QElapsedTimer timer;
    timer.start();
    process.terminate();
    // terminate gives the child time to obey before killing it; a quicker return would mean that
    // the grace period was skipped or the child obeyed.
    EXPECT_GE(timer.elapsed(), 1900);
    Served served;
    unsigned char byte = 0;
    process.readMemory(0x30000000, &byte, 1, &served, record);
    process.processMemoryAccess();
    EXPECT_FALSE(served.ok);
}

} // namespace
