#include "soundsource.h"

#include "kv/cache/crc.h"

SoundSource::SoundSource(const QString& path) : m_file(path)
{
}

QByteArray SoundSource::samples(qint64 offset, int size, unsigned crc)
{
    if (offset < 0 || size <= 0 || crc == 0 || m_failed || m_file.fileName().isEmpty())
        return {};
    if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)) {
        m_failed = true;
        return {};
    }
    if (!m_file.seek(offset))
        return {};
    QByteArray bytes = m_file.read(size);
    if (bytes.size() != size || ::CRC32(bytes.constData(), size) != crc)
        return {};
    return bytes;
}
