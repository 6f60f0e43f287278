#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstddef>
#include <cstdint>

namespace KV {

// Open-mode rules shared by every image reader and writer: a device that already allows the
// access is used as it is, otherwise it is opened for it. False when that fails.
bool ensureReadable(QIODevice* device);
bool ensureWritable(QIODevice* device);

// Writes all bytes; false when the device takes fewer.
bool writeAll(QIODevice* device, const QByteArray& bytes);

// Byte-wise reading of encoded pixel data without a QDataStream per byte. Over a QBuffer it
// reads the buffer's memory directly; over other devices it peeks chunks. Only the bytes
// actually taken are consumed from the device (on finish() or destruction), so a decoder that
// stops early leaves the rest unread. Reading past the end gives 0 and clears ok().
class ByteReader
{
public:
    explicit ByteReader(QIODevice* device);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    // Whether no byte is left.
    bool atEnd() { return m_pos == m_end && !refill(); }

    std::uint8_t get()
    {
        if (m_pos == m_end && !refill()) {
            m_pastEnd = true;
            return 0;
        }
        return *m_pos++;
    }

    // Copies up to count bytes; the bytes that were missing are zeroed and clear ok().
    void read(std::uint8_t* to, std::size_t count);

    // Drops up to count bytes; false when the device ended first.
    bool skip(std::uint64_t count);

    // No read went past the end.
    bool ok() const { return !m_pastEnd; }

    // Makes every byte left one span from position() to end(), for decoders that walk it
    // with a pointer: a QBuffer's memory as it is, else the rest of the device peeked at once.
    void takeRest();
    const std::uint8_t* position() const { return m_pos; }
    const std::uint8_t* end() const { return m_end; }
    // After takeRest(): `to` (within the span) is the next byte to take; `pastEnd` records a
    // read that found no byte.
    void setPosition(const std::uint8_t* to, bool pastEnd)
    {
        m_pos = to;
        m_pastEnd = m_pastEnd || pastEnd;
    }

    // Consumes the bytes taken so far from the device.
    void finish();

private:
    bool refill();

    QIODevice* m_device;
    QByteArray m_chunk;
    const std::uint8_t* m_begin = nullptr;
    const std::uint8_t* m_pos = nullptr;
    const std::uint8_t* m_end = nullptr;
    bool m_direct = false;
    bool m_exhausted = false;
    bool m_pastEnd = false;
};

} // namespace KV
