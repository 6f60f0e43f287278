#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"

#include <QImage>
#include <QList>
#include <QVector>
#include <QtGlobal>

#include <memory>

class QDataStream;
class QIODevice;
struct GifFileType;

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

    // The frame's pixels compressed as the file holds them while a colour table of
    // `tableSize` entries is in force (the frame's own, else the file's): the code size, then
    // the data sub-blocks. Any thread may make it, ahead of Writer::write.
    static QByteArray compress(const SubImage& frame, int tableSize);

    class Writer;
};

// Writes a GIF frame by frame, so that a long animation is never held whole: the bytes are
// those save() writes for the same frames. Every call after a failed one fails.
class KV_EXPORT GIFImage::Writer
{
public:
    explicit Writer(QIODevice* device);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // The screen, global table and loop of `header` (its frames are not looked at), laid out
    // for `first` as the first of `frameCount` frames.
    bool begin(const GIFImage& header, const SubImage& first, int frameCount);
    bool write(const SubImage& frame);
    // The same with the frame's pixels from compress(); false when they were compressed for
    // another colour table than the one in force.
    bool write(const SubImage& frame, const QByteArray& compressed);
    // Ends the file; false when any step failed.
    bool finish();

private:
    QIODevice* m_device;
    std::unique_ptr<QDataStream> m_stream;
    GifFileType* m_gif = nullptr;
    int m_globalColours = 0;
    float m_carried = 0;
    bool m_ok = false;
};

} // namespace KV
