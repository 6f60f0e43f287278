#pragma once

#include "kv/kvglobal.h"

#include <QString>

namespace KV {

// The handle a long operation reports through. The object belongs to the progress
// provider's side: callers never delete it. setValue, incrementValue and wasCancelled
// may be called from worker threads.
class KV_EXPORT JobStats
{
public:
    virtual ~JobStats();

    virtual void error(const QString& text) = 0;
    // A maximum of 0 leaves the current maximum.
    virtual void setMaximum(unsigned maximum) = 0;
    // Reaching the maximum completes the job's display.
    virtual void setValue(unsigned value) = 0;
    virtual void incrementValue() = 0;
    // When true, the operation stops at its next check.
    virtual bool wasCancelled() const = 0;
};

} // namespace KV
