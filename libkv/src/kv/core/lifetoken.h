#pragma once

#include "kv/kvglobal.h"

#include <QtGlobal>

namespace KV {

// Tells, through a pointer that may dangle, whether the object that carries the token still
// stands. A token costs nothing until someone asks for its serial (a script takes a handle of
// its object); from then on it is known by that serial until it ends, when its object is
// queued for deletion or destroyed. A new object in the same memory gets a new serial.
class KV_EXPORT LifeToken
{
public:
    LifeToken() = default;
    ~LifeToken();
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    // The serial the token stands by, registered now on the first ask; 0 once it ended.
    quint64 serial() const;
    // The object no longer stands for anyone who asks, though it may still exist.
    void end();
    // Whether the token at `token` still stands by `serial`; it reads only the register.
    static bool stands(const void* token, quint64 serial);

private:
    mutable bool m_registered = false;
    bool m_ended = false;
};

} // namespace KV
