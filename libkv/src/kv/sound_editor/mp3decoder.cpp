/*
 * Wraps one mpg123 handle that decodes through read and seek callbacks supplied by the caller.
 * Opening creates the handle, attaches the callbacks and settles the format; reading, scanning and
 * seeking then work on that handle, and without one they report failure instead of calling the
 * library. Opening again closes the previous session first.
 */
#include "mp3decoder.h"

#include <mpg123.h>

#include <cstdio>

namespace KV {

// Keeps the engine pointer without copying the string, so the string has to stay valid for as long
// as open() may be called.
Mp3Decoder::Mp3Decoder(const char* engine)
    : m_initialised(mpg123_init() == MPG123_OK), m_engine(engine)
{
    if (!m_initialised)
        m_error = mpg123_plain_strerror(MPG123_ERR);
}

Mp3Decoder::~Mp3Decoder()
{
    close();
    if (m_initialised)
        mpg123_exit();
}

bool Mp3Decoder::open(void* handle, ReadFunction read, SeekFunction seek)
{
    close();
    // Each failure value is set before the step it stands for, so an early return leaves the right
    // one: an unreadable format ends with FormatFailed.
    m_failure = HandleFailed;
    if (!m_initialised)
        return false;
    int error = MPG123_OK;
    m_handle = mpg123_new(m_engine, &error);
    if (!m_handle) {
        m_error = mpg123_plain_strerror(error);
        return false;
    }
    // Damaged input is reported by the result, not on the console.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    m_failure = StreamFailed;
    // With a null cleanup callback mpg123 does not close the stream, which stays the caller's.
    if (mpg123_replace_reader_handle(m_handle, read, seek, nullptr) != MPG123_OK
        || mpg123_open_handle(m_handle, handle) != MPG123_OK)
        return fail();
    m_failure = FormatFailed;
    int encoding = 0;
    if (mpg123_getformat(m_handle, &m_rate, &m_channels, &encoding) != MPG123_OK || m_rate <= 0 || m_channels <= 0)
        return fail();
    m_failure = NoFailure;
    if (encoding != MPG123_ENC_SIGNED_16) {
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, m_rate, m_channels, MPG123_ENC_SIGNED_16);
    }
    return true;
}

bool Mp3Decoder::fail()
{
    // The text has to be fetched while the handle exists, since close() deletes it.
    m_error = mpg123_strerror(m_handle);
    close();
    return false;
}

void Mp3Decoder::close()
{
    if (!m_handle)
        return;
    mpg123_close(m_handle);
    mpg123_delete(m_handle);
    m_handle = nullptr;
}

qint64 Mp3Decoder::scannedLength()
{
    if (!m_handle || mpg123_scan(m_handle) != MPG123_OK)
        return -1;
    const off_t length = mpg123_length(m_handle);
    return length < 0 ? -1 : qint64(length);
}

size_t Mp3Decoder::outputBlockSize() const
{
    return m_handle ? mpg123_outblock(m_handle) : 0;
}

bool Mp3Decoder::read(void* buffer, size_t bytes, size_t& done)
{
    done = 0;
    return m_handle && mpg123_read(m_handle, static_cast<unsigned char*>(buffer), bytes, &done) == MPG123_OK;
}

bool Mp3Decoder::seekFrame(qint64 frame)
{
    return m_handle && mpg123_seek(m_handle, off_t(frame), SEEK_SET) >= 0;
}

// Does not check the range: offset -10 at position 100 gives 90 with SEEK_CUR, but -10 with
// SEEK_SET.
qint64 Mp3Decoder::seekTarget(qint64 offset, int whence, qint64 position, qint64 size)
{
    switch (whence) {
    case SEEK_SET:
        return offset;
    case SEEK_CUR:
        return offset + position;
    case SEEK_END:
        return offset + size;
    default:
        return 0;
    }
}

} // namespace KV
