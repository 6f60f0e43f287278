#pragma once

#include "kv/kvglobal.h"

#include <QString>

namespace KV {

class ProgressStats;

// Makes progress jobs; the jobs belong to the provider.
class KV_EXPORT ProgressProvider
{
public:
    virtual ~ProgressProvider();

    // A new job with this label; `cancellable` gives its display a Cancel button.
    virtual ProgressStats* create(const QString& label, bool cancellable) = 0;
};

} // namespace KV
