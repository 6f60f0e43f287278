/*
 * Passes file paths between processes through a shared-memory segment and keeps track of which
 * process owns it. A starting instance calls tryToRun(); if that fails it can leave its path with
 * addOpenFile(), and the owner's thread, once started, collects it in takeOpenFiles(). The system
 * semaphore covers creating, probing and detaching the segment, the segment's own lock covers the
 * slots, and the mutex covers only the stop flag.
 */
#include "runguard.h"

#include <QCryptographicHash>
#include <QMutexLocker>

#include <unistd.h>

#include <cstring>

namespace {

// Holds the semaphore for one scope.
class SemaphoreLock
{
public:
    explicit SemaphoreLock(QSystemSemaphore& semaphore) : m_semaphore(semaphore) { m_semaphore.acquire(); }
    ~SemaphoreLock() { m_semaphore.release(); }

private:
    QSystemSemaphore& m_semaphore;
};

ushort* slotAt(void* data, int index)
{
    // The offset counts 16-bit units, not bytes: slot 2 begins at unit 1024, which is byte 2048.
    return static_cast<ushort*>(data) + index * RunGuard::slotUnits;
}

} // namespace

QString RunGuard::generateKeyHash(const QString& key, const QString& salt)
{
    // The salt gives the semaphore and the segment different names from one key. All instances
    // must use the same salts, or they would not meet.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(key.toUtf8());
    hash.addData(salt.toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

QString RunGuard::instanceKey(const QString& key, const QString& settingsFolder)
{
    // For key "kv", user id 501 and folder "/a" the result is "kv_501_/a".
    return key + QLatin1Char('_') + QString::number(getuid()) + QLatin1Char('_') + settingsFolder;
}

RunGuard::RunGuard(const QString& key)
    : key(key),
      memLockKey(generateKeyHash(key, QStringLiteral("_memLockKey"))),
      sharedmemKey(generateKeyHash(key, QStringLiteral("_sharedmemKey"))),
      sharedMem(sharedmemKey),
      memLock(memLockKey, 1)
{
    // A segment left by a crashed owner goes away with its last attachment.
    SemaphoreLock lock(memLock);
    // Being declared after the lock, this object is destroyed first, so its detach still happens
    // under the semaphore. A segment with a living owner survives, as that owner stays attached.
    QSharedMemory stale(sharedmemKey);
    stale.attach();
}

RunGuard::~RunGuard()
{
    {
        QMutexLocker locker(&stopMutex);
        m_stopRequested = true;
        stopWake.wakeAll();
    }
    // The thread must have ended before release() detaches the memory it reads.
    wait();
    release();
}

bool RunGuard::isAnotherRunning()
{
    if (sharedMem.isAttached())
        return false;
    SemaphoreLock lock(memLock);
    const bool attached = sharedMem.attach();
    // Detaching at once keeps this probe from holding the segment alive after its owner has gone.
    if (attached)
        sharedMem.detach();
    return attached;
}

bool RunGuard::tryToRun()
{
    // Called before the semaphore is taken here, because it takes the same semaphore itself and
    // would otherwise block forever.
    if (isAnotherRunning())
        return false;
    SemaphoreLock lock(memLock);
    if (sharedMem.create(channelBytes)) {
        sharedMem.lock();
        std::memset(sharedMem.data(), 0, channelBytes);
        sharedMem.unlock();
        return true;
    }
    // Only an existing channel means that another instance runs; any other failure
    // leaves this one to run without a channel.
    return sharedMem.error() != QSharedMemory::AlreadyExists;
}

bool RunGuard::addOpenFile(const QString& path)
{
    // At most 511 units fit, leaving one zero as the end mark. An empty path would leave its slot
    // looking free.
    if (path.isEmpty() || path.size() >= slotUnits || !sharedMem.attach())
        return false;
    bool written = false;
    if (sharedMem.lock()) {
        for (int i = 0; i < slotCount && !written; ++i) {
            ushort* slot = slotAt(sharedMem.data(), i);
            if (slot[0] != 0)
                continue;
            // No end mark is copied: slots are zeroed on creation and after reading, so the unit
            // behind the path is already 0.
            std::memcpy(slot, path.utf16(), size_t(path.size()) * sizeof(ushort));
            written = true;
        }
        sharedMem.unlock();
    }
    sharedMem.detach();
    return written;
}

void RunGuard::release()
{
    SemaphoreLock lock(memLock);
    if (sharedMem.isAttached())
        sharedMem.detach();
}

void RunGuard::takeOpenFiles()
{
    if (!sharedMem.isAttached() || !sharedMem.lock())
        return;
    for (int i = 0; i < slotCount; ++i) {
        ushort* slot = slotAt(sharedMem.data(), i);
        // Writers fill the first free slot and this loop clears them all under the same lock, so
        // nothing filled can follow an empty one.
        if (slot[0] == 0)
            break;
        int length = 0;
        while (length < slotUnits && slot[length] != 0)
            ++length;
        const QString path = QString::fromUtf16(slot, length);
        std::memset(slot, 0, slotUnits * sizeof(ushort));
        emit openFile(path);
    }
    sharedMem.unlock();
}

void RunGuard::run()
{
    QMutexLocker locker(&stopMutex);
    while (!m_stopRequested) {
        // The mutex is free while the channel is read, so the destructor can set the flag
        // meanwhile; the flag is checked again before waiting.
        locker.unlock();
        takeOpenFiles();
        locker.relock();
        // A stop request wakes the wait at once, so closing never waits for the poll.
        if (!m_stopRequested)
            stopWake.wait(&stopMutex, 1000);
    }
}
