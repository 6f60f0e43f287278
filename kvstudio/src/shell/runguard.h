#pragma once

#include <QMutex>
#include <QSharedMemory>
#include <QSystemSemaphore>
#include <QThread>
#include <QWaitCondition>

// Lets a second start of the program hand its file to the instance that already runs.
// The instances meet in a shared-memory channel of ten path slots, guarded by a system
// semaphore; both are named by digests of the guard key. The owner's thread polls the
// channel once a second and emits openFile() for each path it finds.
class RunGuard : public QThread
{
    Q_OBJECT

public:
    // Units of one slot, the terminating zero included.
    static constexpr int slotUnits = 512;
    static constexpr int slotCount = 10;
    static constexpr int channelBytes = slotCount * slotUnits * 2 + 4;

    explicit RunGuard(const QString& key);
    // Stops the polling thread and lets go of the channel.
    ~RunGuard() override;

    // True when this instance should run: it now owns the channel, or the channel could
    // not be made for another reason than an owner that exists. False only when
    // another instance owns it.
    bool tryToRun();
    // True when another process owns the channel.
    bool isAnotherRunning();
    // Writes `path` into the first empty slot of the owner's channel. False when there
    // is no owner, every slot is taken, or the path does not fit a slot.
    bool addOpenFile(const QString& path);
    // Lets go of the channel when this instance holds it.
    void release();

    static QString generateKeyHash(const QString& key, const QString& salt);
    // The guard key of the instances that share `settingsFolder`: the user's own, so
    // that another user's instances never meet this user's ones.
    static QString instanceKey(const QString& key, const QString& settingsFolder);

signals:
    void openFile(const QString& path);

protected:
    void run() override;

private:
    // Empties every filled slot and emits its path, in slot order.
    void takeOpenFiles();

    const QString key;
    const QString memLockKey;
    const QString sharedmemKey;
    QSharedMemory sharedMem;
    QSystemSemaphore memLock;
    QMutex stopMutex;
    QWaitCondition stopWake;
    bool m_stopRequested = false;
};
