#pragma once

#include "kv/kvglobal.h"

namespace KV {

// A base that gives each object a serial, new at every construction and never repeated,
// kept in a process-wide registry while the object lives. Whoever keeps an address past
// the object's life (a script handle) asks the registry whether that address still holds
// the object it saw, without touching the memory behind it. Thread-safe.
class KV_EXPORT SerialTracked
{
public:
    SerialTracked();
    // A copy is another object: it takes a serial of its own.
    SerialTracked(const SerialTracked& other);
    SerialTracked& operator=(const SerialTracked&) { return *this; }
    ~SerialTracked();

    quint64 serial() const { return m_serial; }
    // The serial of the object living at `object`, 0 when none lives there.
    static quint64 serialAt(const SerialTracked* object);

private:
    quint64 m_serial;
};

} // namespace KV
