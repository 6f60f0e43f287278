#pragma once

#include <QMetaType>

// One int (128 when not written) and three floats (0 when not written).
struct MIntFloat3
{
    qint32 i = 128;
    float f[3] = {0, 0, 0};
};
Q_DECLARE_METATYPE(MIntFloat3)
