#pragma once

#include "kv/kvglobal.h"
#include "kv/core/lifetoken.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

namespace KV {

class Object;

// Deletes queued objects one per 10 ms tick on the GUI thread's event loop, so that
// freeing thousands of objects does not freeze the interface. An object may name another
// one that must outlive it. Whatever is still queued when the application ends is deleted
// then, while the application still exists (a texture asks it for its context); what is
// queued later, with no tick to come, is deleted at once.
class KV_EXPORT ProgressiveDeleter : public QObject
{
    Q_OBJECT
public:
    // The base of everything the deleter can delete.
    class KV_EXPORT Object
    {
    public:
        Object();
        virtual ~Object();

        // Ends when the object is queued, so that nobody holding it takes it for standing.
        const LifeToken& life() const { return m_life; }

    private:
        friend class ProgressiveDeleter;
        LifeToken m_life;
        Object* m_waitsOn = nullptr; // must not be deleted before this one
        quint32 m_dependants = 0;    // queued objects that wait on this one
        bool m_queued = false;
    };

    // Queues `object`; with `after`, `after` is deleted only after `object`. A null
    // object, or one already queued, is ignored; an object cannot wait on itself.
    static void enqueue(Object* object, Object* after = nullptr);
    // Queues a core object; its turn releases it instead of deleting it.
    static void enqueue(KV::Object* object, Object* after = nullptr);
    // Deletes everything queued now, in the same order.
    static void deleteAll();

private slots:
    void deleteOne();

private:
    ProgressiveDeleter();
    ~ProgressiveDeleter() override;
    static ProgressiveDeleter& instance();
    static void applicationEnds();

    void add(Object* object, Object* after);
    void watchApplication();
    void deleteQueued();
    void deleteStep(Object* first);
    void destroy(Object* object);

    QQueue<Object*> m_queue;
    QTimer m_timer;
    bool m_watching = false; // the application's end is watched
    bool m_applicationEnded = false;
    bool m_deleting = false; // in deleteQueued, whose loop takes what is queued meanwhile
};

} // namespace KV
