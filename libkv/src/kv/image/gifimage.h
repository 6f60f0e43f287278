#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QList>
#include <QVector>
#include <QtGlobal>

class QIODevice;

namespace KV {

// A GIF as a list of indexed frames, read and written through giflib.
class KV_EXPORT GIFImage
{
public:
    struct SubImage
    {
        QImage image;           // 8-bit indexed, or Format_Mono for 2-colour files
        QVector<RGB> palette;   // local colour table, may be empty
        qint16 left = 0;
        qint16 top = 0;
        qint16 transparent = -1; // transparent index, -1 for none
        float delay = 0;         // display time in hundredths of a second
    };

    quint8 loop = 0; // 1: the animation loops for ever
    quint16 width = 0;
    quint16 height = 0;
    QVector<RGB> palette; // global colour table, may be empty
    QList<SubImage> frames;

    // Replaces the content with the GIF read from the device. Transparency and delays come
    // from each frame's graphics control block only. False when giflib fails.
    bool load(QIODevice* device);

    // Writes every frame, each with a graphics control block carrying its delay and
    // transparency. False for no frames, frames that are neither 8-bit indexed nor 1-bit,
    // sizes beyond 16 bits, or any failing step.
    bool save(QIODevice* device) const;
};

} // namespace KV
