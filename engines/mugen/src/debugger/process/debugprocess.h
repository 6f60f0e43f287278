#pragma once

#include "mugenglobal.h"

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <cstdint>

// An external program under debugging: start, end, wait, and asynchronous memory access.
class DebugProcess : public QObject
{
    Q_OBJECT
public:
    // Called once per request with its user data and whether it was served.
    using Callback = void (*)(void* userData, bool ok);

    explicit DebugProcess(QObject* parent = nullptr);
    ~DebugProcess() override;

    // True when the program runs.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    virtual void terminate() = 0;
    virtual bool waitForFinished(int msecs) = 0;
    virtual void readMemory(std::uint32_t address, void* buffer, std::uint32_t size, void* userData,
                            Callback callback) = 0;
    virtual void writeMemory(std::uint32_t address, const void* buffer, std::uint32_t size, void* userData,
                             Callback callback) = 0;
    // Serves the queued requests; true when more were queued meanwhile.
    virtual bool processMemoryAccess() = 0;
    virtual QString executableInfo(const QString& path) const = 0;
    virtual void bringToFront() = 0;

signals:
    void finished();

protected:
    QProcess m_process;
};
