#pragma once

#include "mugenglobal.h"

#include "kv/core/rgba.h"
#include "kv/image/gifimage.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

class GIFSpill;

// One picture of a recording and the number of identical consecutive captures it stands
// for. Only the last picture of a recording is kept as it was captured; earlier ones are cut
// into runs of words and deflated into the recording's spill file (in memory when the file
// fails), so that a long recording stays small in memory and decodes to the same pixels, its
// packed bytes checked by their CRC-32.
class GIFFrame
{
public:
    // What an export needs of the picture before it writes any frame: where its content lies
    // and its own 256 colours. Taken while the picture is packed, so that the export decodes it
    // only once.
    struct Summary
    {
        QRect content;
        KV::RGBA table[256];
    };

    GIFFrame() = default;
    // A capture of the recording whose packed frames go to `spill`.
    GIFFrame(QImage capture, std::shared_ptr<GIFSpill> spill);

    // The capture's pixels (decoded when packed); null when a packed one does not decode.
    QImage image() const;
    // The same into `into`, in its memory when it has the size and format and is not shared;
    // false when a packed one does not decode.
    bool decode(QImage& into) const;
    // Same pixel bytes as the capture, compared without decoding when unpacked.
    bool holds(const QImage& capture) const;
    // Drops the picture, compressed on the thread pool.
    void pack();
    // Returns once the compression has ended.
    void waitPacked() const { m_packing.waitForFinished(); }
    bool isPacked() const { return m_image.isNull() && m_packed; }
    // Once packed, without decoding.
    Summary summary() const;
    QSize size() const { return m_size; }
    // The memory the frame keeps for its pixels.
    qint64 keptBytes() const;
    const std::shared_ptr<GIFSpill>& spill() const { return m_spill; }

    int count = 1;

private:
    QByteArray packedBytes() const;

    // Filled by the compression job; read once it has ended.
    struct Packed
    {
        QByteArray bytes; // only when the spill file failed
        qint64 offset = -1;
        int size = 0;
        int runBytes = 0; // what the bytes inflate to
        quint32 check = 0; // of the bytes
        Summary summary;
    };

    QImage m_image;
    std::shared_ptr<GIFSpill> m_spill;
    std::shared_ptr<Packed> m_packed;
    mutable QFuture<void> m_packing; // waiting for it changes nothing of the frame
    QSize m_size;
    QImage::Format m_format = QImage::Format_Invalid;
};

// Adds one capture: a capture with the same pixel bytes as the last one only counts it
// again; any other becomes a new frame, the previous last one being packed. A bounded
// number of frames is packed at a time.
void appendFrame(QVector<GIFFrame>& frames, QImage image);

// Writes the recording as a looping GIF, each capture shown for `delay` hundredths of a
// second: with one colour table for all frames (`sharedPalette`) or one per frame, cut to
// the union of the frames' content when `crop` is set. The file is replaced only when it is
// complete; false, writing nothing, when there is no content, the file cannot be made or
// the write fails. Returns when the file is on disk.
bool generateGif(const QString& path, const QVector<GIFFrame>& frames, float delay, bool sharedPalette, bool crop);
