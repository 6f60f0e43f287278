/*
 * Stores byte blocks end to end in a temporary file, opened by the first append; the caller keeps
 * offset and size to read a block back.
 */
#include "gifspill.h"

#include <QMutexLocker>

bool GIFSpill::append(const QByteArray& bytes, qint64& offset)
{
    // Append and read both move the one file position, so seek and transfer stay under one lock.
    const QMutexLocker lock(&m_lock);
    if (!m_file.isOpen() && !m_file.open())
        return false;
    offset = m_file.size();
    if (m_file.seek(offset) && m_file.write(bytes) == bytes.size())
        return true;
    // Whatever part was written is cut off again.
    m_file.resize(offset);
    return false;
}

QByteArray GIFSpill::read(qint64 offset, int size) const
{
    const QMutexLocker lock(&m_lock);
    if (!m_file.isOpen() || !m_file.seek(offset))
        return QByteArray();
    QByteArray bytes = m_file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}
