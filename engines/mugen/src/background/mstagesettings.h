#pragma once

#include <QSize>

class QVariant;

// What the stage preview draws by: the camera bounds and start, the bounds' scale and the
// local screen size, as the stage's Camera and StageInfo blocks (a screenpack's Info
// block) give them.
struct MStageSettings
{
    enum Value : unsigned {
        BoundLeft = 1,
        BoundRight = 2,
        BoundHigh = 4,
        BoundLow = 8,
        StartX = 16,
        StartY = 32,
        XScale = 64,
        YScale = 128,
        LocalSize = 256,
        HighResolution = 512,
        AllValues = 1023,
    };

    int boundLeft = 0;
    int boundRight = 0;
    int boundHigh = 0;
    int boundLow = 0;
    int startX = 0;
    int startY = 0;
    double xScale = 1;
    double yScale = 1;
    QSize localSize{-1, -1};
    bool highResolution = false;

    // The default of one field; invalid for anything but a single flag.
    static QVariant defaultValue(Value value);
    // Sets every field whose flag is in `flags` to the value a file without its line
    // means; returns `flags`.
    unsigned loadDefaults(unsigned flags);

private:
    void set(Value value, const QVariant& to);
};
