#include "soundsource.h"

#include "kv/cache/crc.h"

SoundSource::SoundSource(const QString& path) : m_file(path)
{
}

QByteArray SoundSource::samples(qint64 offset, int size, unsigned crc)
{
    if (offset < 0 || size <= 0 || crc == 0 || m_failed || m_file.fileName().isEmpty())
        return {};
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        m_failed = true;
        return {};
    }
    if (!m_file.seek(offset))
        return {};
    // One buffer for every sound: the caller lets go of it before it asks again.
    m_bytes.resize(size);
    if (m_file.read(m_bytes.data(), size) != size || ::CRC32(m_bytes.constData(), size) != crc)
        return {};
    return m_bytes;
}
