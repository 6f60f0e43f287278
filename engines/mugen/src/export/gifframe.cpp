#include "gifframe.h"

#include "export/gifspill.h"
#include "export/wordruns.h"

#include "kv/image/colorquantizer.h"
#include "kv/image/imageprocessing.h"
#include "kv/image/sequencemapper.h"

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
#include <memory>

namespace {

constexpr int TableSize = 256;
constexpr int ColorBits = 8;
// Below the precision of a float delay, above its rounding error over a recording.
constexpr double ShownEpsilon = 1e-3;

// The check of a packed picture: a changed byte of its deflated stream changes it, so that
// the stream decodes to the picture packed or fails. It reads the small stream, not the pixels.
quint32 checkOf(const QByteArray& packed)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef*>(packed.constData()), uInt(packed.size())));
}

// Raw deflate at level 1 of a picture's runs: the recording waits for it.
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

// Consecutive frames one job maps, so that each is mapped against the one before.
constexpr int FramesPerJob = 4;

// The part of the picture the file shows: a 32-bit cut where it lies in the picture, through a
// read-only view that must not outlive it.
QImage cutOf(const QImage& whole, QRect rect, bool crop)
{
    if (!crop || rect == whole.rect())
        return whole;
    if (whole.depth() == 32 && whole.rect().contains(rect))
        return QImage(whole.constScanLine(rect.top()) + rect.left() * 4, rect.width(), rect.height(),
                      whole.bytesPerLine(), whole.format());
    return whole.copy(rect);
}

// How every frame becomes a sub-image of the file.
struct FrameMapping
{
    const KV::RGBA* shared;
    QRect rect;
    bool crop;
    bool sharedPalette;

    // The pool's job for `count` consecutive frames: each decoded into the memory of the one
    // before last, given its own table when it has one, cut, mapped and compressed, so that the
    // writer only puts the bytes in order.
    QVector<MappedFrame> operator()(const GIFFrame* frames, const GIFFrame::Summary* summaries, const float* delays,
                                    int count) const
    {
        QVector<MappedFrame> out(count);
        QImage wholes[2];
        QImage cuts[2];
        std::unique_ptr<KV::SequenceMapper> mapper;
        bool hasPrevious = false;
        KV::RGBA own[TableSize];
        for (int i = 0; i < count; ++i) {
            const int at = i % 2;
            cuts[at] = QImage(); // so that the decode reuses the memory
            KV::GIFImage::SubImage& sub = out[i].sub;
            if (!frames[i].decode(wholes[at])) {
                hasPrevious = false;
                continue;
            }
            const KV::RGBA* table = shared;
            if (!sharedPalette) {
                sub.palette = rgbOf(summaries[i].table);
                std::copy(sub.palette.cbegin(), sub.palette.cend(), own);
                table = own;
            }
            sub.delay = delays[i];
            cuts[at] = cutOf(wholes[at], rect, crop);
            if (!mapper || !mapper->maps(table)) {
                mapper = std::make_unique<KV::SequenceMapper>(table);
                hasPrevious = false;
            }
            sub.image = mapper->map(cuts[at], hasPrevious ? &cuts[1 - at] : nullptr,
                                    hasPrevious ? out[i - 1].sub.image : QImage());
            hasPrevious = true;
            out[i].compressed = KV::GIFImage::compress(sub, TableSize);
        }
        return out;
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
    std::deque<QFuture<QVector<MappedFrame>>> pending;
    auto writeFront = [&] {
        const QVector<MappedFrame> mapped = pending.front().result();
        pending.pop_front();
        for (const MappedFrame& frame : mapped) {
            if (ok && !begun)
                ok = begun = writer.begin(header, frame.sub, frames.size());
            ok = ok && writer.write(frame.sub, frame.compressed);
        }
    };
    const int inFlight = std::max(1, QThreadPool::globalInstance()->maxThreadCount()) + 1;
    for (int first = 0; first < frames.size() && ok; first += FramesPerJob) {
        if (int(pending.size()) >= inFlight)
            writeFront();
        const int count = std::min(FramesPerJob, int(frames.size()) - first);
        pending.push_back(QtConcurrent::run(QThreadPool::globalInstance(), mapping, frames.constData() + first,
                                            summaries.constData() + first, delays.constData() + first, count));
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
    QImage out;
    return decode(out) ? out : QImage();
}

bool GIFFrame::decode(QImage& into) const
{
    if (!isPacked()) {
        into = m_image;
        return !into.isNull();
    }
    if (into.size() != m_size || into.format() != m_format || !into.isDetached())
        into = QImage(m_size, m_format);
    // Inflated straight into the picture.
    const QByteArray packed = packedBytes();
    if (into.isNull() || packed.isEmpty() || checkOf(packed) != m_packed->check)
        return false;
    QByteArray runs(m_packed->runBytes, Qt::Uninitialized);
    return inflated(packed, reinterpret_cast<uchar*>(runs.data()), runs.size())
        && expandWordRuns(runs, into.bits(), into.sizeInBytes());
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
        packed->summary = summaryOf(image);
        const QByteArray runs = wordRuns(image.constBits(), image.sizeInBytes());
        packed->runBytes = runs.size();
        const QByteArray bytes = deflated(reinterpret_cast<const uchar*>(runs.constData()), runs.size());
        packed->size = bytes.size();
        packed->check = checkOf(bytes);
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
