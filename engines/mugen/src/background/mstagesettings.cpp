#include "mstagesettings.h"

unsigned MStageSettings::loadDefaults(unsigned flags)
{
    static const MStageSettings defaults{-75, 75, -25, 0, 0, 0, 1.0, 1.0, QSize(320, 240), false};
    const auto take = [this, flags](unsigned flag, auto MStageSettings::*field) {
        if (flags & flag)
            this->*field = defaults.*field;
    };
    take(BoundLeft, &MStageSettings::boundLeft);
    take(BoundRight, &MStageSettings::boundRight);
    take(BoundHigh, &MStageSettings::boundHigh);
    take(BoundLow, &MStageSettings::boundLow);
    take(StartX, &MStageSettings::startX);
    take(StartY, &MStageSettings::startY);
    take(XScale, &MStageSettings::xScale);
    take(YScale, &MStageSettings::yScale);
    take(LocalSize, &MStageSettings::localSize);
    take(HighResolution, &MStageSettings::highResolution);
    return flags;
}
