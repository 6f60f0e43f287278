#include "gifframe.h"

#include "kv/image/colorquantizer.h"
#include "kv/image/imageprocessing.h"

#include <QFutureSynchronizer>
#include <QHash>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>

namespace {

constexpr int TableSize = 256;
constexpr int ColorBits = 8;
// Below the precision of a float delay, above its rounding error over a recording.
constexpr double ShownEpsilon = 1e-3;

bool sameBytes(const QImage& left, const QImage& right)
{
    return left.sizeInBytes() == right.sizeInBytes()
        && std::memcmp(left.constBits(), right.constBits(), size_t(left.sizeInBytes())) == 0;
}

void fillBlack(KV::RGBA* table)
{
    std::fill(table, table + TableSize, KV::RGBA(0, 0, 0, 255));
}

void quantize(const QImage& image, KV::RGBA (&table)[TableSize])
{
    KV::ColorQuantizer quantizer(TableSize, ColorBits);
    quantizer.processImage(image);
    quantizer.getColorTable(table);
}

// One table for every frame: the frames' own tables merged and quantised again.
void sharedTable(const QVector<GIFFrame>& frames, KV::RGBA (&shared)[TableSize])
{
    QVector<QRgb> colours;
    QHash<QRgb, bool> seen;
    for (const GIFFrame& frame : frames) {
        KV::RGBA table[TableSize];
        quantize(frame.image(), table);
        for (const KV::RGBA& entry : table) {
            const QRgb argb = entry.toArgb();
            if (!seen.contains(argb)) {
                seen.insert(argb, true);
                colours.append(argb);
            }
        }
    }
    QImage strip(colours.size(), 1, QImage::Format_RGB32);
    std::copy(colours.cbegin(), colours.cend(), reinterpret_cast<QRgb*>(strip.bits()));
    quantize(strip, shared);
}

QRect cropRect(const QVector<GIFFrame>& frames, bool crop)
{
    if (!crop) {
        const QImage first = frames.first().image();
        return QRect(0, 0, first.width(), first.height());
    }
    int left = INT_MAX;
    int top = INT_MAX;
    int right = 0;
    int bottom = 0;
    for (const GIFFrame& frame : frames) {
        const QRect box = KV::cropImageRect(frame.image(), 0);
        if (box.isNull())
            continue;
        left = std::min(left, box.left());
        top = std::min(top, box.top());
        right = std::max(right, box.right());
        bottom = std::max(bottom, box.bottom());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QVector<KV::RGB> rgbOf(const KV::RGBA* table)
{
    QVector<KV::RGB> out(TableSize);
    for (int i = 0; i < TableSize; ++i)
        out[i] = table[i].toRGB();
    return out;
}

} // namespace

GIFFrame::GIFFrame(QImage capture) : m_image(std::move(capture)), m_size(m_image.size()), m_format(m_image.format())
{
}

QImage GIFFrame::image() const
{
    if (!isPacked())
        return m_image;
    const QByteArray raw = qUncompress(m_packed);
    QImage out(m_size, m_format);
    if (out.isNull() || raw.size() != out.sizeInBytes())
        return QImage();
    std::memcpy(out.bits(), raw.constData(), size_t(raw.size()));
    return out;
}

bool GIFFrame::holds(const QImage& capture) const
{
    return sameBytes(isPacked() ? image() : m_image, capture);
}

void GIFFrame::pack()
{
    if (m_image.isNull())
        return;
    // Level 1: captures are mostly flat colour, and the recording waits for each one.
    m_packed = qCompress(m_image.constBits(), int(m_image.sizeInBytes()), 1);
    m_image = QImage();
}

qint64 GIFFrame::keptBytes() const
{
    return isPacked() ? m_packed.size() : m_image.sizeInBytes();
}

void appendFrame(QVector<GIFFrame>& frames, QImage image)
{
    if (!frames.isEmpty() && frames.last().holds(image)) {
        ++frames.last().count;
        return;
    }
    if (!frames.isEmpty())
        frames.last().pack();
    frames.append(GIFFrame(std::move(image)));
}

void processImage(KV::GIFImage::SubImage* sub, const KV::RGBA* table, QRect rect, bool crop)
{
    if (crop)
        sub->image = sub->image.copy(rect);
    KV::RGBA local[TableSize];
    if (!sub->palette.isEmpty()) {
        fillBlack(local);
        const int count = std::min(int(sub->palette.size()), TableSize);
        for (int i = 0; i < count; ++i)
            local[i] = KV::RGBA(sub->palette[i]);
        table = local;
    }
    KV::adaptImageToPalette(sub->image, table);
}

bool generateGif(const QString& path, const QVector<GIFFrame>& frames, float delay, bool sharedPalette, bool crop)
{
    if (frames.isEmpty())
        return false;
    KV::RGBA shared[TableSize];
    fillBlack(shared);
    if (sharedPalette)
        sharedTable(frames, shared);
    const QRect rect = cropRect(frames, crop);
    if (rect.right() <= rect.left() || rect.bottom() <= rect.top())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;

    KV::GIFImage gif;
    gif.loop = 1;
    gif.width = quint16(rect.width());
    gif.height = quint16(rect.height());
    if (sharedPalette)
        gif.palette = rgbOf(shared);
    gif.frames.reserve(frames.size());
    // Uncut captures wait for their job; a bounded number in flight bounds the memory.
    const int inFlight = 2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    std::deque<QFuture<void>> pending;
    // Whole hundredths from the running total, so that float steps such as 100 / 30 lose
    // nothing over a recording.
    qint64 captures = 0;
    double shown = 0;
    QFutureSynchronizer<void> all;
    for (const GIFFrame& frame : frames) {
        if (int(pending.size()) >= inFlight) {
            pending.front().waitForFinished();
            pending.pop_front();
        }
        KV::GIFImage::SubImage sub;
        sub.image = frame.image();
        if (sub.image.isNull()) {
            all.waitForFinished();
            return false;
        }
        if (!sharedPalette) {
            KV::RGBA table[TableSize];
            quantize(sub.image, table);
            sub.palette = rgbOf(table);
        }
        captures += frame.count;
        const double until = std::floor(double(captures) * double(delay) + ShownEpsilon);
        sub.delay = float(until - shown);
        shown = until;
        // QList keeps large elements by pointer: the job's sub-image stays where it is.
        gif.frames.append(sub);
        KV::GIFImage::SubImage* target = &gif.frames.last();
        const QFuture<void> job =
            QtConcurrent::run(QThreadPool::globalInstance(), processImage, target, shared, rect, crop);
        pending.push_back(job);
        all.addFuture(job);
    }
    all.waitForFinished();
    return gif.save(&file) && file.commit();
}
