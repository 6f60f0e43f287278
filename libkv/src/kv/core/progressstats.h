#pragma once

#include "kv/core/jobstats.h"

namespace KV {

// A progress job of the progress provider, with the choice of its display.
class KV_EXPORT ProgressStats : public JobStats
{
public:
    enum Mode {
        Modal = 0,      // a window-modal progress dialog (the default)
        Background = 1, // a progress widget in the status bar, for jobs on the thread pool
    };

    ~ProgressStats() override;

    // Makes the display at once; once the display exists, changes nothing.
    virtual void setMode(Mode mode) = 0;
};

} // namespace KV
