#pragma once

#include <QtGlobal>

#include <sys/types.h>

struct mpg123_handle_struct;

namespace KV {

// One mpg123 decoding session over a caller's stream, giving signed 16-bit values. The
// library is initialised for the object's life; the decoder is released when it closes.
class Mp3Decoder
{
public:
    using ReadFunction = ssize_t (*)(void* handle, void* buffer, size_t bytes);
    using SeekFunction = off_t (*)(void* handle, off_t offset, int whence);

    // The step at which open() failed.
    enum Failure { NoFailure, HandleFailed, StreamFailed, FormatFailed };

    // `engine` names mpg123's decoder variant; null takes its default.
    explicit Mp3Decoder(const char* engine = nullptr);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Opens the stream through the two callbacks and reads its format; false (with
    // errorText() saying why) when mpg123 cannot start or find MPEG audio there.
    bool open(void* handle, ReadFunction read, SeekFunction seek);
    void close();
    bool isOpen() const { return m_handle != nullptr; }
    const char* errorText() const { return m_error; }
    Failure failure() const { return m_failure; }

    long rate() const { return m_rate; }
    int channels() const { return m_channels; }
    // Frames of the whole stream after a scan; -1 when unknown.
    qint64 scannedLength();
    // Bytes mpg123 recommends for one read.
    size_t outputBlockSize() const;
    // Decodes up to bytes into buffer; done receives the bytes written. False once the
    // stream ended, changed format or failed (after the bytes of that call).
    bool read(void* buffer, size_t bytes, size_t& done);
    bool seekFrame(qint64 frame);

    // Where a seek by whence (SEEK_SET, SEEK_CUR, SEEK_END) lands; other values seek to 0.
    static qint64 seekTarget(qint64 offset, int whence, qint64 position, qint64 size);

private:
    // Keeps mpg123's text of the failure and closes; false.
    bool fail();

    mpg123_handle_struct* m_handle = nullptr;
    bool m_initialised = false;
    const char* m_engine;
    const char* m_error = "";
    Failure m_failure = NoFailure;
    long m_rate = 0;
    int m_channels = 0;
};

} // namespace KV
