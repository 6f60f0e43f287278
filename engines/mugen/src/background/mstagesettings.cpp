/*
 * Gives the stage settings their defaults, chosen by flag. loadDefaults tests the flags one by one
 * and passes each chosen default through set, which converts the QVariant to the field's type. A
 * new field needs a case in both switches. A fresh struct does not hold these defaults: boundLeft
 * is 0, not -75, until loadDefaults runs.
 */
#include "mstagesettings.h"

#include <QVariant>

QVariant MStageSettings::defaultValue(Value value)
{
    switch (value) {
    case BoundLeft:
        return -75;
    case BoundRight:
        return 75;
    case BoundHigh:
        return -25;
    case BoundLow:
    case StartX:
    case StartY:
        return 0;
    case XScale:
    case YScale:
        return 1.0;
    case LocalSize:
        return QSize(320, 240);
    case HighResolution:
        return false;
    default:
        return QVariant();
    }
}

unsigned MStageSettings::loadDefaults(unsigned flags)
{
    // Doubles from 1 to 512, so each field's flag is tested once; flags 5 sets boundLeft to -75
    // and boundHigh to -25.
    for (unsigned flag = BoundLeft; flag <= HighResolution; flag <<= 1)
        if (flags & flag)
            set(Value(flag), defaultValue(Value(flag)));
    return flags;
}

void MStageSettings::set(Value value, const QVariant& to)
{
    switch (value) {
    case BoundLeft:
        boundLeft = to.toInt();
        break;
    case BoundRight:
        boundRight = to.toInt();
        break;
    case BoundHigh:
        boundHigh = to.toInt();
        break;
    case BoundLow:
        boundLow = to.toInt();
        break;
    case StartX:
        startX = to.toInt();
        break;
    case StartY:
        startY = to.toInt();
        break;
    case XScale:
        xScale = to.toDouble();
        break;
    case YScale:
        yScale = to.toDouble();
        break;
    case LocalSize:
        localSize = to.toSize();
        break;
    case HighResolution:
        highResolution = to.toBool();
        break;
    default:
        break;
    }
}
