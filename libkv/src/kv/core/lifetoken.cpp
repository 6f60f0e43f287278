#include "lifetoken.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace KV {

namespace {

// The tokens asked for, by address. Objects go on worker threads too.
struct Register
{
    QMutex mutex;
    QHash<const void*, quint64> serials;
    quint64 last = 0;
};

// Never destroyed: tokens of objects that outlive the statics still end.
Register& tokens()
{
    static Register* const r = new Register;
    return *r;
}

} // namespace

LifeToken::~LifeToken()
{
    end();
}

quint64 LifeToken::serial() const
{
    if (m_ended)
        return 0;
    Register& r = tokens();
    const QMutexLocker lock(&r.mutex);
    if (!m_registered) {
        m_registered = true;
        r.serials.insert(this, ++r.last);
        return r.last;
    }
    return r.serials.value(this);
}

void LifeToken::end()
{
    m_ended = true;
    if (!m_registered)
        return;
    Register& r = tokens();
    const QMutexLocker lock(&r.mutex);
    r.serials.remove(this);
    m_registered = false;
}

bool LifeToken::stands(const void* token, quint64 serial)
{
    Register& r = tokens();
    const QMutexLocker lock(&r.mutex);
    return serial != 0 && r.serials.value(token) == serial;
}

} // namespace KV
