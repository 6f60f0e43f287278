/*
 * Puts Qt's mutex and thread sleep behind plain functions, so that callers need no more than a
 * forward declaration of QMutex.
 */
#include "threading.h"

#include <QMutex>
#include <QThread>

namespace Engine {

QMutex* createMutex()
{
    return new QMutex;
}

void releaseMutex(QMutex* mutex)
{
    delete mutex;
}

void lockMutex(QMutex* mutex)
{
    mutex->lock();
}

void unlockMutex(QMutex* mutex)
{
    mutex->unlock();
}

void sleepThread(unsigned milliseconds)
{
    QThread::msleep(milliseconds);
}

void runDetachedThread(void (*)(void*), void*)
{
}

} // namespace Engine
