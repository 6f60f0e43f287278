/*
 * Keeps a locked, process-wide map from object address to serial. Constructors enter the object
 * and the destructor removes it, so a lookup by address compares pointers and never reads the
 * object.
 */
#include "serialtracked.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace KV {

namespace {

struct Registry
{
    QMutex mutex;
    QHash<const SerialTracked*, quint64> serials;
    quint64 last = 0;
};

// Never destroyed: objects may end after static destruction began.
Registry& registry()
{
    static auto* objects = new Registry;
    return *objects;
}

quint64 enter(const SerialTracked* object)
{
    Registry& objects = registry();
    QMutexLocker lock(&objects.mutex);
    // Incremented before use: the first serial is 1, which leaves 0 to mean that no object lives
    // at the address.
    const quint64 serial = ++objects.last;
    objects.serials.insert(object, serial);
    return serial;
}

} // namespace

SerialTracked::SerialTracked() : m_serial(enter(this)) {}

SerialTracked::SerialTracked(const SerialTracked&) : m_serial(enter(this)) {}

SerialTracked::~SerialTracked()
{
    Registry& objects = registry();
    QMutexLocker lock(&objects.mutex);
    objects.serials.remove(this);
}

quint64 SerialTracked::serialAt(const SerialTracked* object)
{
    Registry& objects = registry();
    QMutexLocker lock(&objects.mutex);
    return objects.serials.value(object, 0);
}

} // namespace KV
