#pragma once

#include "mugenglobal.h"

#include <QByteArray>
#include <QMutex>
#include <QTemporaryFile>

// The packed captures of one recording in a temporary file, so that memory does not grow with
// the recording's length. Appended on the recording's thread, read from any.
class GIFSpill
{
public:
    // Stores the bytes; false, storing nothing, when the file cannot take them.
    bool append(const QByteArray& bytes, qint64& offset);
    // The bytes stored at `offset`; empty when they cannot be read.
    QByteArray read(qint64 offset, int size) const;

private:
    mutable QMutex m_lock;
    mutable QTemporaryFile m_file;
};
