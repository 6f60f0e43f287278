/*
 * Opens devices on demand and serves their bytes through a moving pointer. The span m_begin to
 * m_end holds bytes the device has not yet given up, and m_pos marks how far they are taken.
 * refill() trades a used-up span for the next peeked chunk, and finish() moves the device past
 * what was taken.
 */
#include "bytereader.h"

#include <QBuffer>

#include <algorithm>
#include <cstring>

namespace KV {

namespace {
constexpr qint64 ChunkSize = 16384;
}

bool ensureReadable(QIODevice* device)
{
    return device && (device->isReadable() || device->open(QIODevice::ReadOnly));
}

bool ensureWritable(QIODevice* device)
{
    return device && (device->isWritable() || device->open(QIODevice::WriteOnly));
}

bool writeAll(QIODevice* device, const QByteArray& bytes)
{
    return device->write(bytes) == bytes.size();
}

ByteReader::ByteReader(QIODevice* device) : m_device(device)
{
    // A QBuffer's memory is read in place; its bytes stay valid while the reader lives.
    if (auto* buffer = qobject_cast<QBuffer*>(device)) {
        const QByteArray& data = buffer->data();
        // A position beyond the data is clamped, giving an empty span.
        const qint64 pos = std::min<qint64>(buffer->pos(), data.size());
        m_direct = true;
        m_begin = m_pos = reinterpret_cast<const std::uint8_t*>(data.constData()) + pos;
        m_end = reinterpret_cast<const std::uint8_t*>(data.constData()) + data.size();
    }
}

ByteReader::~ByteReader()
{
    finish();
}

bool ByteReader::refill()
{
    if (m_direct || m_exhausted)
        return false;
    // Peeking left the old chunk in the device; without this skip the same bytes would come again.
    if (m_end != m_begin)
        m_device->skip(m_end - m_begin);
    m_chunk = m_device->peek(ChunkSize);
    m_begin = m_pos = reinterpret_cast<const std::uint8_t*>(m_chunk.constData());
    m_end = m_begin + m_chunk.size();
    m_exhausted = m_chunk.isEmpty();
    return !m_exhausted;
}

void ByteReader::takeRest()
{
    if (m_direct || m_exhausted)
        return;
    // What is left of the current chunk is peeked again with the rest.
    if (m_pos != m_begin)
        m_device->skip(m_pos - m_begin);
    m_chunk = m_device->peek(std::max<qint64>(m_device->bytesAvailable(), 0));
    m_begin = m_pos = reinterpret_cast<const std::uint8_t*>(m_chunk.constData());
    m_end = m_begin + m_chunk.size();
    // The span is now complete, so refill() must not replace it under a decoder's pointer.
    m_exhausted = true;
}

void ByteReader::read(std::uint8_t* to, std::size_t count)
{
    // With full peeks, 20000 bytes from a fresh non-buffer device come as 16384, then 3616.
    while (count > 0) {
        if (m_pos == m_end && !refill()) {
            std::memset(to, 0, count);
            m_pastEnd = true;
            return;
        }
        const std::size_t n = std::min<std::size_t>(count, std::size_t(m_end - m_pos));
        std::memcpy(to, m_pos, n);
        m_pos += n;
        to += n;
        count -= n;
    }
}

// Running out shows only in the return value; ok() keeps its state.
bool ByteReader::skip(std::uint64_t count)
{
    while (count > 0) {
        if (m_pos == m_end && !refill())
            return false;
        const std::uint64_t n = std::min<std::uint64_t>(count, std::uint64_t(m_end - m_pos));
        m_pos += n;
        count -= n;
    }
    return true;
}

void ByteReader::finish()
{
    if (m_pos == m_begin)
        return;
    // The buffer's own position stood still during reading, so the bytes taken are added to it.
    if (m_direct)
        m_device->seek(m_device->pos() + (m_pos - m_begin));
    else
        m_device->skip(m_pos - m_begin);
    // A second call, such as the destructor's, then consumes nothing twice.
    m_begin = m_pos;
}

} // namespace KV
