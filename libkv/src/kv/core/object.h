#pragma once

#include "kv/kvglobal.h"

namespace KV {

// The release contract of the core's shared objects: holders call release() and never
// delete. A counted object drops one reference and disposes of itself at zero; an
// uncounted one disposes of itself at once or ignores the call. The count, where there
// is one, belongs to the derived class.
class KV_EXPORT Object
{
public:
    virtual void release() = 0;
    virtual ~Object();
};

} // namespace KV
