#include "progressivedeleter.h"

#include "kv/core/object.h"

#include <QCoreApplication>
#include <QVector>

namespace KV {

namespace {

// Queues a core object, which is released rather than deleted.
class ProxyObject : public ProgressiveDeleter::Object
{
public:
    explicit ProxyObject(KV::Object* object) : m_object(object) {}
    ~ProxyObject() override { m_object->release(); }

private:
    KV::Object* m_object;
};

} // namespace

ProgressiveDeleter::Object::Object() = default;

ProgressiveDeleter::Object::~Object() = default;

ProgressiveDeleter::ProgressiveDeleter()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ProgressiveDeleter::deleteOne);
}

ProgressiveDeleter::~ProgressiveDeleter()
{
    deleteQueued();
}

ProgressiveDeleter& ProgressiveDeleter::instance()
{
    static ProgressiveDeleter deleter;
    return deleter;
}

void ProgressiveDeleter::enqueue(Object* object, Object* after)
{
    instance().add(object, after);
}

void ProgressiveDeleter::enqueue(KV::Object* object, Object* after)
{
    if (object)
        instance().add(new ProxyObject(object), after);
}

void ProgressiveDeleter::deleteAll()
{
    instance().deleteQueued();
}

void ProgressiveDeleter::applicationEnds()
{
    ProgressiveDeleter& deleter = instance();
    deleter.m_applicationEnded = true;
    deleter.deleteQueued();
}

void ProgressiveDeleter::add(Object* object, Object* after)
{
    if (!object || object->m_queued)
        return;
    watchApplication();
    if (after && after != object) {
        object->m_waitsOn = after;
        ++after->m_dependants;
    }
    object->m_queued = true;
    object->m_life.end();
    m_queue.enqueue(object);
    if (m_applicationEnded) {
        // Queued after the drain at the application's end, by a later end routine or the
        // application's teardown: no tick comes.
        if (!m_deleting)
            deleteQueued();
    } else if (!m_timer.isActive()) {
        m_timer.start();
    }
}

// The application's end routines run at the start of its destruction, while its windows
// and contexts exist; the statics go much later, after Qt's own.
void ProgressiveDeleter::watchApplication()
{
    if (m_watching || !QCoreApplication::instance())
        return;
    m_watching = true;
    qAddPostRoutine(&ProgressiveDeleter::applicationEnds);
}

void ProgressiveDeleter::deleteOne()
{
    if (m_queue.isEmpty()) {
        m_timer.stop();
        return;
    }
    deleteStep(m_queue.dequeue());
}

void ProgressiveDeleter::deleteQueued()
{
    m_timer.stop();
    m_deleting = true;
    while (!m_queue.isEmpty())
        deleteStep(m_queue.dequeue());
    m_deleting = false;
}

// Deletes the first object, in queue order from `first` on, that nothing waits on.
// Objects passed over go back to the end of the queue in the reverse order of passing.
void ProgressiveDeleter::deleteStep(Object* first)
{
    QVector<Object*> passed;
    Object* object = first;
    while (object->m_dependants > 0) {
        passed.append(object);
        if (m_queue.isEmpty()) {
            object = nullptr;
            break;
        }
        object = m_queue.dequeue();
    }
    if (object) {
        destroy(object);
    } else {
        // Everything queued waits on something queued: only a cycle does that. Break it
        // at the first object passed over, so that each tick still deletes one.
        object = passed.takeFirst();
        for (Object* waiting : qAsConst(passed)) {
            if (waiting->m_waitsOn == object)
                waiting->m_waitsOn = nullptr;
        }
        destroy(object);
    }
    for (auto it = passed.crbegin(); it != passed.crend(); ++it)
        m_queue.enqueue(*it);
}

void ProgressiveDeleter::destroy(Object* object)
{
    if (object->m_waitsOn)
        --object->m_waitsOn->m_dependants;
    delete object;
}

} // namespace KV
