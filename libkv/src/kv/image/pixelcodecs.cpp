#include "pixelcodecs.h"

#include "kv/core/bytereader.h"
#include "kv/image/pngreader.h"
#include "kv/image/runlengthdecoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace KV {

namespace {

// Copies the first `written` bytes of rows laid out one after the other, rowBytes each, to
// their scan lines.
void storeRows(QImage& image, const std::uint8_t* rows, std::size_t rowBytes, std::size_t written)
{
    const std::size_t stride = std::size_t(image.bytesPerLine());
    std::uint8_t* line = image.bits();
    for (std::size_t done = 0; done < written; done += rowBytes, line += stride)
        std::memcpy(line, rows + done, std::min(rowBytes, written - done));
}

// With Undecoded::Zero, zeroes every byte outside the first `written` of rows of rowBytes
// each (at most a scan line).
void finishUndecoded(QImage& image, Undecoded undecoded, std::size_t rowBytes, std::size_t written)
{
    if (undecoded == Undecoded::Keep)
        return;
    const std::size_t stride = std::size_t(image.bytesPerLine());
    std::uint8_t* line = image.bits();
    for (int y = 0; y < image.height(); ++y, line += stride) {
        const std::size_t start = rowBytes * std::size_t(y);
        const std::size_t done = written > start ? std::min(rowBytes, written - start) : 0;
        std::memset(line + done, 0, stride - done);
    }
}

// Bytes of one row as the RLE8 decoder counts them: 24 bits per pixel for RGB32.
std::size_t decodedRowBytes(const QImage& image)
{
    const int bits = image.format() == QImage::Format_RGB32 ? 24 : image.depth();
    return std::size_t(image.width()) * bits / 8;
}

// The rows joined without padding, rowBytes each.
QByteArray joinedRows(const QImage& image, std::size_t rowBytes)
{
    if (std::size_t(image.bytesPerLine()) == rowBytes)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(image.constBits()),
                                       int(rowBytes * image.height()));
    QByteArray joined(int(rowBytes * image.height()), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(joined.data() + rowBytes * y, image.constScanLine(y), rowBytes);
    return joined;
}

std::size_t encodedRowBytes(const QImage& image)
{
    return std::size_t(image.width()) * (image.depth() / 8);
}

// Farthest distance and longest copy of an LZ5 packet.
constexpr int LZ5MaxDistance = 1024;
constexpr unsigned LZ5MaxLength = 258;

// The best match at the one distance, when it is one to take and longer than `best`; the
// rules of lzFind. `needed` is the length of the run of one colour the data start with.
bool matchAt(const unsigned char* data, int distance, unsigned maxLength, unsigned total, int pos,
             unsigned needed, QPack& best)
{
    const unsigned char* back = data - distance;
    if (back[needed] != data[needed])
        return false;
    unsigned length = 0;
    unsigned changes = 0;
    unsigned run = 0;
    bool longRun = false;
    while (length < maxLength && data[length] == back[length]) {
        if (length == 0) {
            run = 1;
        } else if (data[length] == data[length - 1]) {
            ++run;
        } else {
            ++changes;
            run = 0;
        }
        longRun = longRun || run > 7;
        ++length;
    }
    if (length <= best.length || changes == 0)
        return false;
    bool taken;
    if (distance <= 256 && length <= 64) {
        // At the end of the data there is no following byte: the match is taken.
        const bool endsRun = length == total - unsigned(pos) || data[length] != data[length - 1];
        taken = changes > 1 || endsRun;
    } else {
        taken = (changes == 2 && longRun) || (length >= 4 && changes >= 3);
    }
    if (taken)
        best = QPack{1, std::uint8_t(distance <= 256 && length <= 64), std::uint16_t(distance), std::uint16_t(length)};
    return taken;
}

// The length of the run of one colour at data, and the longest copy there; 0 when no match
// can change a colour (the run fills the copy).
unsigned runBeforeChange(const unsigned char* data, int pos, unsigned total, unsigned& maxLength)
{
    if (pos < 2 || unsigned(pos) >= total)
        return 0;
    maxLength = std::min(LZ5MaxLength, total - unsigned(pos));
    unsigned needed = 1;
    while (needed < maxLength && data[needed] == data[0])
        ++needed;
    return needed == maxLength ? 0 : needed;
}

// Earlier positions by the two bytes that start there, nearest first. A match worth taking
// changes colour after the run it starts with, so it matches at least two bytes: only the
// distances this finds can give one, in the order lzFind tries them.
class PairChains
{
public:
    // Only inserted positions are read back: the links need no first value.
    PairChains(const std::uint8_t* data, unsigned total) : m_data(data), m_total(total), m_previous(new int[total]) {}

    QPack find(unsigned pos)
    {
        while (m_inserted < pos)
            insert(m_inserted++);
        QPack best{0, 0, 0, 1};
        unsigned maxLength = 0;
        unsigned needed = runBeforeChange(m_data + pos, int(pos), m_total, maxLength);
        if (needed == 0)
            return best;
        const int limit = std::min(int(pos), LZ5MaxDistance);
        for (int at = m_head[key(pos)]; at >= 0 && int(pos) - at <= limit && best.length < maxLength; at = m_previous[at]) {
            const int distance = int(pos) - at;
            if (distance >= 2 && matchAt(m_data + pos, distance, maxLength, m_total, int(pos), needed, best))
                needed = std::max<unsigned>(needed, best.length);
        }
        return best;
    }

private:
    unsigned key(unsigned pos) const { return unsigned(m_data[pos]) << 8 | m_data[pos + 1]; }
    void insert(unsigned pos)
    {
        if (pos + 1 >= m_total)
            return;
        m_previous[pos] = m_head[key(pos)];
        m_head[key(pos)] = int(pos);
    }

    const std::uint8_t* m_data;
    unsigned m_total;
    unsigned m_inserted = 0;
    std::vector<int> m_head = std::vector<int>(65536, -1);
    std::unique_ptr<int[]> m_previous;
};

std::vector<QPack> planLZ5(const std::uint8_t* data, unsigned total, bool lzMatching)
{
    std::vector<QPack> plan;
    plan.reserve(total);
    PairChains chains(data, lzMatching ? total : 0);
    unsigned p = 0;
    while (p < total) {
        if (p > 0 && lzMatching) {
            const QPack match = chains.find(p);
            if (match.isLZ) {
                plan.push_back(match);
                p += match.length;
                continue;
            }
        }
        const std::uint8_t colour = data[p];
        unsigned run = 1;
        while (run < 7 && p + run < total && data[p + run] == colour)
            ++run;
        if (run == 7 && lzMatching) {
            const QPack match = chains.find(p + 7);
            if (match.isLZ) {
                plan.push_back(QPack{0, 1, colour, 7});
                plan.push_back(match);
                p += 7 + match.length;
                continue;
            }
        }
        while (run < 263 && p + run < total && data[p + run] == colour)
            ++run;
        plan.push_back(QPack{0, std::uint8_t(run < 8), colour, std::uint16_t(run)});
        p += run;
    }
    return plan;
}

QByteArray writeLZ5(const std::vector<QPack>& plan)
{
    // Short LZ packets go in sets of four: the fourth's distance travels in the top bits of
    // the four length bytes instead of a byte of its own.
    std::vector<std::uint8_t> shortLength;
    for (const QPack& pack : plan)
        if (pack.isLZ && pack.isShort)
            shortLength.push_back(std::uint8_t(pack.length - 1));
    std::size_t shortAt = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (!(plan[i].isLZ && plan[i].isShort))
            continue;
        if (shortAt % 4 == 3) {
            const unsigned recycled = unsigned(plan[i].value - 1);
            for (unsigned k = 0; k < 4; ++k)
                shortLength[shortAt - 3 + k] |= std::uint8_t(((recycled >> (6 - 2 * k)) & 3) << 6);
        }
        ++shortAt;
    }
    const std::size_t completeSets = shortLength.size() / 4 * 4;

    QByteArray out(int(plan.size() * 3 + plan.size() / 8 + 1), Qt::Uninitialized);
    char* at = out.data();
    shortAt = 0;
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (i % 8 == 0) {
            std::uint8_t control = 0;
            for (std::size_t k = 0; k < 8 && i + k < plan.size(); ++k)
                control |= std::uint8_t(plan[i + k].isLZ << k);
            *at++ = char(control);
        }
        const QPack& pack = plan[i];
        if (!pack.isLZ) {
            const std::uint8_t colour = pack.value & 0x1F;
            if (pack.isShort) {
                *at++ = char((pack.length << 5) | colour);
            } else {
                *at++ = char(colour);
                *at++ = char(pack.length - 8);
            }
        } else if (!pack.isShort) {
            const unsigned d = pack.value - 1u;
            *at++ = char((d >> 2) & 0xC0);
            *at++ = char(d & 0xFF);
            *at++ = char(pack.length - 3);
        } else {
            *at++ = char(shortLength[shortAt]);
            if (!(shortAt % 4 == 3 && shortAt < completeSets))
                *at++ = char(pack.value - 1);
            ++shortAt;
        }
    }
    out.resize(int(at - out.data()));
    return out;
}

// Decodes the rest of the device with a span core into the image's rows of rowBytes each:
// in place when the rows have no padding, else through one contiguous buffer.
bool decodeContiguous(QImage& image, QIODevice* device, Undecoded undecoded, std::size_t rowBytes,
                      SpanDecoding (*core)(const std::uint8_t*, std::size_t, std::uint8_t*, std::size_t))
{
    ByteReader in(device);
    in.takeRest();
    const std::size_t rows = rowBytes ? std::size_t(std::max(image.height(), 0)) : 0;
    const std::size_t total = rowBytes * rows;
    const bool inPlace = total == 0 || rowBytes == std::size_t(image.bytesPerLine());
    std::unique_ptr<std::uint8_t[]> scratch(inPlace ? nullptr : new std::uint8_t[total]);
    std::uint8_t* out = inPlace ? image.bits() : scratch.get();
    const SpanDecoding decoded = core(in.position(), std::size_t(in.end() - in.position()), out, total);
    in.setPosition(in.position() + decoded.taken, !decoded.intact);
    if (!inPlace)
        storeRows(image, out, rowBytes, decoded.written);
    finishUndecoded(image, undecoded, rowBytes, decoded.written);
    return in.ok();
}

} // namespace

SpanDecoding decodeRLE8Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                            std::size_t outputLength)
{
    const RunDecoding decoded = decodeRuns<RunMark::Bit6Only>(input, input + inputLength, output, outputLength);
    return {std::size_t(decoded.next - input), decoded.written, !decoded.pastEnd};
}

SpanDecoding decodeRLE5Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                            std::size_t outputLength)
{
    const std::uint8_t* p = input;
    const std::uint8_t* const end = input + inputLength;
    std::size_t out = 0;
    auto put = [&](std::uint8_t value, std::size_t count) {
        count = std::min(count, outputLength - out);
        std::memset(output + out, value, count);
        out += count;
    };
    while (out < outputLength && p < end) {
        if (end - p < 2)
            return {inputLength, out, false};
        const std::uint8_t run = p[0];
        const std::uint8_t desc = p[1];
        p += 2;
        std::uint8_t colour = 0;
        if (desc & 0x80) {
            if (p == end)
                return {inputLength, out, false};
            colour = *p++ & 0x1F;
        }
        put(colour, run + 1u);
        const std::size_t data = desc & 0x1F;
        if (std::size_t(end - p) < data) {
            while (p < end) {
                put(*p & 0x1F, (*p >> 5) + 1u);
                ++p;
            }
            return {inputLength, out, false};
        }
        for (const std::uint8_t* stop = p + data; p < stop; ++p)
            put(*p & 0x1F, (*p >> 5) + 1u);
    }
    return {std::size_t(p - input), out, true};
}

SpanDecoding decodeLZ5Span(const std::uint8_t* input, std::size_t inputLength, std::uint8_t* output,
                           std::size_t outputLength)
{
    const std::uint8_t* p = input;
    const std::uint8_t* const end = input + inputLength;
    std::size_t out = 0;
    unsigned packet = 0;
    std::uint8_t control = 0;
    unsigned recycled = 0;
    unsigned shortCount = 0;
    while (out < outputLength && p < end) {
        if (packet % 8 == 0)
            control = *p++;
        const bool isLZ = control & (1u << (packet % 8));
        ++packet;
        if (p == end)
            return {inputLength, out, false};
        const std::uint8_t b = *p++;
        if (!isLZ) {
            std::size_t run = b >> 5;
            if (run == 0) {
                if (p == end)
                    return {inputLength, out, false};
                run = *p++ + 8u;
            }
            run = std::min(run, outputLength - out);
            std::memset(output + out, b & 0x1F, run);
            out += run;
            continue;
        }
        std::size_t length;
        std::size_t distance;
        if (b & 0x3F) {
            length = (b & 0x3F) + 1u;
            if (shortCount == 3) {
                distance = (recycled | (b >> 6)) + 1u;
                recycled = 0;
                shortCount = 0;
            } else {
                if (p == end)
                    return {inputLength, out, false};
                distance = *p++ + 1u;
                recycled |= unsigned(b >> 6) << (6 - 2 * shortCount);
                ++shortCount;
            }
        } else {
            if (end - p < 2)
                return {inputLength, out, false};
            const std::uint8_t low = p[0];
            length = p[1] + 3u;
            p += 2;
            distance = ((std::size_t(b >> 6) << 8) | low) + 1u;
        }
        // A copy from before the first pixel is corrupt data.
        if (distance > out)
            return {std::size_t(p - input), out, false};
        length = std::min(length, outputLength - out);
        std::uint8_t* dst = output + out;
        const std::uint8_t* src = dst - distance;
        if (distance >= length) {
            std::memcpy(dst, src, length);
        } else {
            for (std::size_t k = 0; k < length; ++k)
                dst[k] = src[k];
        }
        out += length;
    }
    return {std::size_t(p - input), out, true};
}

bool loadRLE8(QImage& image, QIODevice* device)
{
    return decodeRLE8(image, device, Undecoded::Keep);
}

bool decodeRLE8(QImage& image, QIODevice* device, Undecoded undecoded)
{
    if (!ensureReadable(device))
        return false;
    const std::size_t rowBytes = std::min(decodedRowBytes(image), std::size_t(image.bytesPerLine()));
    return decodeContiguous(image, device, undecoded, rowBytes, decodeRLE8Span);
}

bool saveRLE8(const QImage& image, QIODevice* device)
{
    // Its decoder reads three bytes of a true-colour pixel: only indices go round.
    if (image.format() != QImage::Format_Indexed8 || !ensureWritable(device))
        return false;
    const QByteArray joined = joinedRows(image, encodedRowBytes(image));
    const auto* data = reinterpret_cast<const std::uint8_t*>(joined.constData());
    const int n = joined.size();
    QByteArray out;
    out.reserve(n + n / 4);
    for (int i = 0; i < n;) {
        const std::uint8_t b = data[i];
        int run = 1;
        while (run < 63 && i + run < n && data[i + run] == b)
            ++run;
        if (run >= 2 || (b & 0xC0) == 0x40)
            out += char(0x40 | run);
        out += char(b);
        i += run;
    }
    return writeAll(device, out);
}

bool loadRLE5(QImage& image, QIODevice* device)
{
    return decodeRLE5(image, device, Undecoded::Keep);
}

bool decodeRLE5(QImage& image, QIODevice* device, Undecoded undecoded)
{
    if (!ensureReadable(device))
        return false;
    return decodeContiguous(image, device, undecoded, std::size_t(std::max(image.width(), 0)), decodeRLE5Span);
}

bool saveRLE5(const QImage&, QIODevice*)
{
    return false;
}

bool loadLZ5(QImage& image, QIODevice* device)
{
    return decodeLZ5(image, device, Undecoded::Keep);
}

bool decodeLZ5(QImage& image, QIODevice* device, Undecoded undecoded)
{
    if (!ensureReadable(device))
        return false;
    return decodeContiguous(image, device, undecoded, std::size_t(std::max(image.width(), 0)), decodeLZ5Span);
}

bool saveLZ5(const QImage& image, QIODevice* device, bool lzMatching)
{
    // Its runs hold five bits of colour: any other pixel would come back as another colour.
    if (image.format() != QImage::Format_Indexed8 || !ensureWritable(device))
        return false;
    const QByteArray joined = joinedRows(image, encodedRowBytes(image));
    if (std::any_of(joined.cbegin(), joined.cend(), [](char c) { return uchar(c) >= 32; }))
        return false;
    const auto plan = planLZ5(reinterpret_cast<const std::uint8_t*>(joined.constData()),
                              unsigned(joined.size()), lzMatching);
    return writeAll(device, writeLZ5(plan));
}

QPack lzFind(const unsigned char* data, int pos, unsigned int total)
{
    QPack best{0, 0, 0, 1};
    unsigned maxLength = 0;
    // A match within the first run of one colour changes no colour, and one that changes none
    // is never taken: only a match longer than that run, and than the best so far, counts.
    // So each distance is first tried at the one byte it must match to count, and the search
    // ends with a match of full length; on uniform pixels it ends at once.
    unsigned needed = runBeforeChange(data, pos, total, maxLength);
    if (needed == 0)
        return best;
    const int maxDistance = std::min(pos, LZ5MaxDistance);
    for (int distance = 2; distance <= maxDistance && best.length < maxLength; ++distance)
        if (matchAt(data, distance, maxLength, total, pos, needed, best))
            needed = std::max<unsigned>(needed, best.length);
    return best;
}

bool loadPNG(QImage& image, QIODevice* device)
{
    if (!ensureReadable(device))
        return false;
    PNGReader::Result result;
    {
        ByteReader in(device);
        in.takeRest();
        result = PNGReader::read(in.position(), std::size_t(in.end() - in.position()), image);
    }
    if (result == PNGReader::NotCovered)
        return image.load(device, "PNG");
    return result == PNGReader::Decoded;
}

bool savePNG(const QImage& image, QIODevice* device)
{
    if (!ensureWritable(device))
        return false;
    return image.save(device, "PNG");
}

} // namespace KV
