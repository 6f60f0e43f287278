/*
 * Starts a child program and copies its memory out with process_vm_readv. readMemory only queues a
 * request; processMemoryAccess serves the queue and answers through the callbacks, which may queue
 * further reads. The caller repeats it while it returns true. Pages read in one round stay cached
 * for the next, so a chain of dependent reads sees one copy of each page until a round ends with
 * an empty queue.
 */
#include "nativedebugprocess.h"

#include <QFileInfo>

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

NativeDebugProcess::NativeDebugProcess(QObject* parent)
    : DebugProcess(parent)
    , m_pageSize(std::uint32_t(sysconf(_SC_PAGESIZE)))
{
}

NativeDebugProcess::~NativeDebugProcess()
{
    terminate();
}

bool NativeDebugProcess::start(const QString& program, const QStringList& arguments)
{
    const QFileInfo info(program);
    m_process.setWorkingDirectory(info.absolutePath());
    if (info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0) {
        m_process.setProgram(QStringLiteral("wine"));
        m_process.setArguments(QStringList(info.absoluteFilePath()) + arguments);
    } else {
        m_process.setProgram(info.absoluteFilePath());
        m_process.setArguments(arguments);
    }
    m_process.start(QIODevice::ReadWrite);
    return m_process.waitForStarted(-1) && m_process.state() == QProcess::Running;
}

void NativeDebugProcess::terminate()
{
    if (m_process.state() != QProcess::Running)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

bool NativeDebugProcess::waitForFinished(int msecs)
{
    return m_process.waitForFinished(msecs);
}

void NativeDebugProcess::readMemory(std::uint32_t address, void* buffer, std::uint32_t size, void* userData,
                                    Callback callback)
{
    if (address == 0)
        return;
    // The map keeps requests in address order, so neighbours on one page are served one after the
    // other, and it keeps several requests for the same address.
    m_requests.insert(address, MemoryOp{buffer, size, userData, callback});
}

void NativeDebugProcess::writeMemory(std::uint32_t, const void*, std::uint32_t, void* userData, Callback callback)
{
    if (callback)
        callback(userData, false);
}

bool NativeDebugProcess::processMemoryAccess()
{
    // Swapping first leaves m_requests empty for the callbacks, which can then queue reads without
    // changing the map this loop walks.
    m_serving.swap(m_requests);
    for (auto it = m_serving.cbegin(); it != m_serving.cend(); ++it) {
        const bool ok = serve(it.key(), it.value());
        if (it.value().callback)
            it.value().callback(it.value().userData, ok);
    }
    m_serving.clear();
    if (!m_requests.isEmpty())
        return true;
    m_pages.clear();
    return false;
}

bool NativeDebugProcess::serve(std::uint32_t address, const MemoryOp& request)
{
    auto* out = static_cast<char*>(request.buffer);
    std::uint64_t at = address;
    std::uint64_t left = request.size;
    while (left > 0) {
        // Rounds down to the page start, which needs a page size that is a power of two. With
        // 4096-byte pages, 4 bytes at 0x1FFE are copied as 2 from page 0x1000 at offset 0xFFE and
        // 2 from the start of page 0x2000.
        const std::uint64_t start = at & ~std::uint64_t(m_pageSize - 1);
        const QByteArray* cached = page(start);
        // Bytes from earlier pages are already in the buffer when a later page fails.
        if (!cached)
            return false;
        const std::uint64_t offset = at - start;
        const std::uint64_t count = std::min<std::uint64_t>(left, m_pageSize - offset);
        std::memcpy(out, cached->constData() + offset, count);
        out += count;
        at += count;
        left -= count;
    }
    return true;
}

const QByteArray* NativeDebugProcess::page(std::uint64_t start)
{
    auto found = m_pages.constFind(start);
    if (found != m_pages.cend())
        return &found.value();
    const qint64 pid = m_process.processId();
    if (pid <= 0)
        return nullptr;
    QByteArray bytes(int(m_pageSize), 0);
    iovec local{bytes.data(), m_pageSize};
    iovec remote{reinterpret_cast<void*>(start), m_pageSize};
    // A partly read page counts as a failure and is not cached, so a later request tries it again.
    if (process_vm_readv(pid_t(pid), &local, 1, &remote, 1, 0) != ssize_t(m_pageSize))
        return nullptr;
    return &m_pages.insert(start, bytes).value();
}
