#include "gifframe.h"

#include "export/gifspill.h"

#include "kv/image/colorquantizer.h"
#include "kv/image/imageprocessing.h"

#include <QSet>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent>

#include <zlib.h>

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

// Sums of the pixels' 32-bit words in eight lanes, each with the running sum that weights a
// word by its place: a changed, lost or moved word changes them. The lanes keep the sums apart
// so that they run side by side, in 40% of the time of adler32, which they replace.
struct WordSums
{
    quint64 sum = 0;
    quint64 runningSum = 0;
};

WordSums wordSums(const uchar* bytes, qint64 size)
{
    constexpr int Lanes = 8;
    quint64 sums[Lanes] = {};
    quint64 running[Lanes] = {};
    const qint64 groups = size / (4 * Lanes);
    for (qint64 group = 0; group < groups; ++group) {
        quint32 words[Lanes];
        std::memcpy(words, bytes + group * 4 * Lanes, sizeof words);
        for (int lane = 0; lane < Lanes; ++lane) {
            sums[lane] += words[lane];
            running[lane] += sums[lane];
        }
    }
    for (qint64 i = groups * 4 * Lanes; i < size; ++i) {
        sums[0] += bytes[i];
        running[0] += sums[0];
    }
    WordSums out;
    for (int lane = 0; lane < Lanes; ++lane) {
        out.sum = out.sum * 31 + sums[lane];
        out.runningSum = out.runningSum * 31 + running[lane];
    }
    return out;
}

// Raw deflate at level 1: captures are mostly flat colour, and the recording waits for them.
QByteArray deflated(const uchar* bytes, qint64 size)
{
    z_stream stream{};
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&stream, uLong(size))), Qt::Uninitialized);
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = uInt(size);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
    out.resize(done ? int(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

// Inflates the whole of `packed` into exactly `size` bytes.
bool inflated(const QByteArray& packed, uchar* out, qint64 size)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = out;
    stream.avail_out = uInt(size);
    const bool done = inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.total_out == uLong(size)
                   && stream.avail_in == 0;
    inflateEnd(&stream);
    return done;
}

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

GIFFrame::Summary summaryOf(const QImage& image)
{
    GIFFrame::Summary summary;
    summary.content = KV::cropImageRect(image, 0);
    quantize(image, summary.table);
    return summary;
}

// One table for every frame: the frames' own tables merged, in frame order, and quantised
// again.
void sharedTable(const QVector<GIFFrame::Summary>& summaries, KV::RGBA (&shared)[TableSize])
{
    QVector<QRgb> colours;
    QSet<QRgb> seen;
    for (const GIFFrame::Summary& summary : summaries) {
        for (const KV::RGBA& entry : summary.table) {
            const QRgb argb = entry.toArgb();
            if (!seen.contains(argb)) {
                seen.insert(argb);
                colours.append(argb);
            }
        }
    }
    QImage strip(colours.size(), 1, QImage::Format_RGB32);
    std::copy(colours.cbegin(), colours.cend(), reinterpret_cast<QRgb*>(strip.bits()));
    quantize(strip, shared);
}

// The union of the frames' content; the null rectangle when no frame has any.
QRect contentUnion(const QVector<GIFFrame::Summary>& summaries)
{
    int left = INT_MAX;
    int top = INT_MAX;
    int right = 0;
    int bottom = 0;
    for (const GIFFrame::Summary& summary : summaries) {
        const QRect& content = summary.content;
        if (content.isNull())
            continue;
        left = std::min(left, content.left());
        top = std::min(top, content.top());
        right = std::max(right, content.right());
        bottom = std::max(bottom, content.bottom());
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

// Each frame's delay in whole hundredths, taken from the running total, so that float steps
// such as 100 / 30 lose nothing over a recording.
QVector<float> frameDelays(const QVector<GIFFrame>& frames, float delay)
{
    QVector<float> out;
    out.reserve(frames.size());
    qint64 captures = 0;
    double shown = 0;
    for (const GIFFrame& frame : frames) {
        captures += frame.count;
        const double until = std::floor(double(captures) * double(delay) + ShownEpsilon);
        out.append(float(until - shown));
        shown = until;
    }
    return out;
}

// One frame as the file takes it: the sub-image and its pixels compressed.
struct MappedFrame
{
    KV::GIFImage::SubImage sub;
    QByteArray compressed;
};

// How every frame becomes a sub-image of the file.
struct FrameMapping
{
    const KV::RGBA* shared;
    QRect rect;
    bool crop;
    bool sharedPalette;

    // The pool's job for one frame: decoded, its own table when it has one, cut, mapped and
    // compressed, so that the writer only puts the bytes in order.
    MappedFrame operator()(const GIFFrame& frame, const GIFFrame::Summary* summary, float delay) const
    {
        MappedFrame mapped;
        KV::GIFImage::SubImage& sub = mapped.sub;
        sub.image = frame.image();
        if (sub.image.isNull())
            return mapped;
        if (!sharedPalette)
            sub.palette = rgbOf(summary->table);
        sub.delay = delay;
        processImage(&sub, shared, rect, crop);
        mapped.compressed = KV::GIFImage::compress(sub, TableSize);
        return mapped;
    }
};

// Maps the frames on the pool and writes them in order as they are done; a bounded number in
// flight bounds the memory of a long recording. Every job has ended when it returns.
bool writeFrames(QIODevice& file, const KV::GIFImage& header, const QVector<GIFFrame>& frames,
                 const QVector<GIFFrame::Summary>& summaries, const QVector<float>& delays,
                 const FrameMapping& mapping)
{
    KV::GIFImage::Writer writer(&file);
    bool begun = false;
    bool ok = true;
    std::deque<QFuture<MappedFrame>> pending;
    auto writeFront = [&] {
        const MappedFrame mapped = pending.front().result();
        pending.pop_front();
        if (ok && !begun)
            ok = begun = writer.begin(header, mapped.sub, frames.size());
        ok = ok && writer.write(mapped.sub, mapped.compressed);
    };
    const int inFlight = 2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    for (int i = 0; i < frames.size() && ok; ++i) {
        if (int(pending.size()) >= inFlight)
            writeFront();
        pending.push_back(QtConcurrent::run(QThreadPool::globalInstance(), mapping, frames.at(i), &summaries.at(i),
                                            delays.at(i)));
    }
    while (!pending.empty())
        writeFront();
    return writer.finish() && ok;
}

} // namespace

GIFFrame::GIFFrame(QImage capture, std::shared_ptr<GIFSpill> spill)
    : m_image(std::move(capture)), m_spill(std::move(spill)), m_size(m_image.size()), m_format(m_image.format())
{
}

QImage GIFFrame::image() const
{
    if (!isPacked())
        return m_image;
    // Inflated straight into the picture.
    const QByteArray packed = packedBytes();
    QImage out(m_size, m_format);
    if (out.isNull() || packed.isEmpty() || !inflated(packed, out.bits(), out.sizeInBytes()))
        return QImage();
    const WordSums sums = wordSums(out.constBits(), out.sizeInBytes());
    return sums.sum == m_packed->sum && sums.runningSum == m_packed->runningSum ? out : QImage();
}

QByteArray GIFFrame::packedBytes() const
{
    waitPacked();
    return m_packed->offset >= 0 ? m_spill->read(m_packed->offset, m_packed->size) : m_packed->bytes;
}

bool GIFFrame::holds(const QImage& capture) const
{
    return sameBytes(isPacked() ? image() : m_image, capture);
}

void GIFFrame::pack()
{
    if (m_image.isNull())
        return;
    auto packed = std::make_shared<Packed>();
    m_packing = QtConcurrent::run(QThreadPool::globalInstance(), [packed, image = m_image, spill = m_spill] {
        const WordSums sums = wordSums(image.constBits(), image.sizeInBytes());
        packed->sum = sums.sum;
        packed->runningSum = sums.runningSum;
        packed->summary = summaryOf(image);
        const QByteArray bytes = deflated(image.constBits(), image.sizeInBytes());
        packed->size = bytes.size();
        if (!spill || !spill->append(bytes, packed->offset))
            packed->bytes = bytes;
    });
    m_packed = std::move(packed);
    m_image = QImage();
}

GIFFrame::Summary GIFFrame::summary() const
{
    if (!isPacked())
        return summaryOf(m_image);
    waitPacked();
    return m_packed->summary;
}

qint64 GIFFrame::keptBytes() const
{
    if (!isPacked())
        return m_image.sizeInBytes();
    waitPacked();
    return m_packed->bytes.size();
}

void appendFrame(QVector<GIFFrame>& frames, QImage image)
{
    if (!frames.isEmpty() && frames.last().holds(image)) {
        ++frames.last().count;
        return;
    }
    std::shared_ptr<GIFSpill> spill = frames.isEmpty() ? std::make_shared<GIFSpill>() : frames.last().spill();
    if (!frames.isEmpty())
        frames.last().pack();
    // The captures still being packed are the memory a recording holds.
    const int packing = 2 * std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    if (frames.size() > packing)
        frames.at(frames.size() - 1 - packing).waitPacked();
    frames.append(GIFFrame(std::move(image), std::move(spill)));
}

void processImage(KV::GIFImage::SubImage* sub, const KV::RGBA* table, QRect rect, bool crop)
{
    // A 32-bit cut is mapped where it lies in the picture, without a copy of its own; the
    // mapping replaces the view while the picture is held here.
    const QImage whole = sub->image;
    const bool cut = crop && rect != whole.rect();
    const bool view = cut && whole.depth() == 32 && whole.rect().contains(rect);
    if (view)
        sub->image = QImage(whole.constScanLine(rect.top()) + rect.left() * 4, rect.width(), rect.height(),
                            whole.bytesPerLine(), whole.format());
    else if (cut)
        sub->image = whole.copy(rect);
    KV::RGBA local[TableSize];
    if (!sub->palette.isEmpty()) {
        fillBlack(local);
        const int count = std::min(int(sub->palette.size()), TableSize);
        for (int i = 0; i < count; ++i)
            local[i] = KV::RGBA(sub->palette[i]);
        table = local;
    }
    const uchar* viewed = view ? sub->image.constBits() : nullptr;
    // Captures come back to their few colours row after row.
    KV::adaptImageToPalette(sub->image, table, KV::ColourMemory::RecentColours);
    if (viewed && sub->image.constBits() == viewed)
        sub->image = sub->image.copy();
}

bool generateGif(const QString& path, const QVector<GIFFrame>& frames, float delay, bool sharedPalette, bool crop)
{
    if (frames.isEmpty())
        return false;
    // Every frame but the last was measured and quantised when it was packed.
    QVector<GIFFrame::Summary> summaries;
    summaries.reserve(frames.size());
    for (const GIFFrame& frame : frames)
        summaries.append(frame.summary());
    KV::RGBA shared[TableSize];
    fillBlack(shared);
    if (sharedPalette)
        sharedTable(summaries, shared);
    const QRect rect = crop ? contentUnion(summaries) : QRect(QPoint(0, 0), frames.first().size());
    if (rect.right() <= rect.left() || rect.bottom() <= rect.top())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    KV::GIFImage header;
    header.loop = 1;
    header.width = quint16(rect.width());
    header.height = quint16(rect.height());
    if (sharedPalette)
        header.palette = rgbOf(shared);
    const FrameMapping mapping{shared, rect, crop, sharedPalette};
    return writeFrames(file, header, frames, summaries, frameDelays(frames, delay), mapping) && file.commit();
}
