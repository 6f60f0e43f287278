#pragma once

#include "kv/kvglobal.h"

#include <QFile>

namespace KV {

// A file whose failed writes are kept with their reason. The file device passes a count cut
// short on (the disk filled up within it) without an error, and later operations (a seek)
// clear the error it does set; this file tries the rest once more, which fails with a reason,
// and keeps the first failure.
class KV_EXPORT CheckedFile : public QFile
{
    Q_OBJECT

public:
    using QFile::QFile;

    bool writeFailed() const { return !m_writeFailure.isEmpty(); }
    // Why the first failed write failed; empty while none has.
    QString writeFailure() const { return m_writeFailure; }

protected:
    qint64 writeData(const char* data, qint64 length) override;

private:
    QString m_writeFailure;
};

} // namespace KV
