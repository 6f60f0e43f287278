#pragma once

#include "mugenglobal.h"

#include "debugger/process/debugprocess.h"

#include <QByteArray>
#include <QMap>
#include <QMultiMap>

// A child process whose memory is read page by page into a cache. A Windows program (".exe")
// runs through Wine, the program first.
class NativeDebugProcess : public DebugProcess
{
    Q_OBJECT
public:
    explicit NativeDebugProcess(QObject* parent = nullptr);
    ~NativeDebugProcess() override;

    // Runs program (through "wine" for an ".exe") in its own folder; true once running.
    bool start(const QString& program, const QStringList& arguments) override;
    // Asks a running child to end and kills it after 2 seconds.
    void terminate() override;
    bool waitForFinished(int msecs) override;
    // Queues a read; a read of address 0 is dropped.
    void readMemory(std::uint32_t address, void* buffer, std::uint32_t size, void* userData,
                    Callback callback) override;
    // Writing is not offered: calls back false.
    void writeMemory(std::uint32_t address, const void* buffer, std::uint32_t size, void* userData,
                     Callback callback) override;
    // Serves every queued read from the child's pages, each with one callback (false when a
    // page it touches cannot be read); drops the cache when no read was queued meanwhile.
    bool processMemoryAccess() override;
    QString executableInfo(const QString&) const override { return QString(); }
    void bringToFront() override {}

    std::uint32_t pageSize() const { return m_pageSize; }

private:
    struct MemoryOp
    {
        void* buffer;
        std::uint32_t size;
        void* userData;
        Callback callback;
    };

    bool serve(std::uint32_t address, const MemoryOp& request);
    // The cached page at page, read from the child when missing; null when unreadable.
    const QByteArray* page(std::uint64_t page);

    QMultiMap<std::uint32_t, MemoryOp> m_requests;
    QMultiMap<std::uint32_t, MemoryOp> m_serving;
    QMap<std::uint64_t, QByteArray> m_pages;
    std::uint32_t m_pageSize;
};
