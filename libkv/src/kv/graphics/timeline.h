#pragma once

#include "kv/kvglobal.h"

#include <QColor>
#include <QString>

namespace KV {

// One row of the timeline; implemented by the widget's users, which own it.
class KV_EXPORT TimeLine
{
public:
    struct Marker
    {
        QColor color;
        // Ticks covered, counting its own cell; -1 for no end.
        int length = 1;
    };

    virtual ~TimeLine();
    virtual QString name() const = 0;
    // True when a marker starts at `tick`, with `marker` filled.
    virtual bool markerAtTick(unsigned int tick, Marker& marker) const = 0;
};

} // namespace KV
