#pragma once

#include "zipbridgeglobal.h"

#include <QIODevice>

#include <memory>

class QuaZip;
class QuaZipFile;
struct ZipStoredEntry;

// A read stream of one stored entry over a zip handle of its own, so that any number of
// entries can be open at once. A stream whose bytes do not match the stored CRC, or end
// early, fails its last read.
class ZipEntryReader : public QIODevice
{
    Q_OBJECT

public:
    // The open stream, or null when the entry cannot be read.
    static std::unique_ptr<ZipEntryReader> open(const QString& zipPath, const ZipStoredEntry& entry);
    ~ZipEntryReader() override;

    bool isSequential() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    ZipEntryReader();

    // The stream goes before the handle it reads from.
    std::unique_ptr<QuaZip> m_zip;
    std::unique_ptr<QuaZipFile> m_file;
    quint64 m_size = 0;
    quint64 m_read = 0;
    quint32 m_expectedCrc = 0;
    quint32 m_crc = 0;
};
