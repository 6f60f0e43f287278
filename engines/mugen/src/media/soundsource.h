#pragma once

#include <QFile>

// The file an archive's unedited sounds were last read from or written to. A save takes
// their samples back from it instead of unpacking them from the cache, as long as the bytes
// found there still have the samples' crc; anything else (no file, moved or changed bytes)
// gives nothing, and the save falls back to the cache.
class SoundSource
{
public:
    explicit SoundSource(const QString& path);

    // The size bytes at offset when their CRC-32 is crc (never 0); null otherwise. The bytes
    // are reused by the next call.
    QByteArray samples(qint64 offset, int size, unsigned crc);

private:
    QFile m_file;
    QByteArray m_bytes;
    bool m_failed = false; // the file did not open: no use trying for every sound
};
