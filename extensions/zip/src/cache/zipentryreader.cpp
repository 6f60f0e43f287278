/*
 * Streams one entry's uncompressed bytes and checks them on the way. open() positions a private
 * zip handle on the entry and notes its size and CRC; readData() then adds each chunk to a running
 * count and CRC and compares them with those values.
 */
#include "zipentryreader.h"

#include "cache/zipdirectory.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <zlib.h>

ZipEntryReader::ZipEntryReader()
    : m_crc(quint32(crc32(0L, Z_NULL, 0)))
{
}

ZipEntryReader::~ZipEntryReader() = default;

std::unique_ptr<ZipEntryReader> ZipEntryReader::open(const QString& zipPath, const ZipStoredEntry& entry)
{
    std::unique_ptr<ZipEntryReader> reader(new ZipEntryReader);
    reader->m_zip = std::make_unique<QuaZip>(zipPath);
    ZipDirectory::prepare(*reader->m_zip);
    QuaZipFileInfo64 info;
    if (!reader->m_zip->open(QuaZip::mdUnzip) || !ZipDirectory::goTo(*reader->m_zip, entry)
        || !reader->m_zip->getCurrentFileInfo(&info) || info.isEncrypted())
        return nullptr;
    reader->m_size = info.uncompressedSize;
    reader->m_expectedCrc = info.crc;
    reader->m_file = std::make_unique<QuaZipFile>(reader->m_zip.get());
    if (!reader->m_file->open(QIODevice::ReadOnly) || !reader->QIODevice::open(QIODevice::ReadOnly))
        return nullptr;
    return reader;
}

bool ZipEntryReader::isSequential() const
{
    return true;
}

qint64 ZipEntryReader::readData(char* data, qint64 maxSize)
{
    // An empty request must return here, or its count of 0 would look like an early end below.
    if (maxSize <= 0)
        return 0;
    const qint64 count = m_file->read(data, maxSize);
    if (count < 0)
        return count;
    m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(data), uInt(count)));
    m_read += quint64(count);
    const bool complete = m_read >= m_size;
    // The CRC can be judged only once all bytes are in. With a size of 10, the read that brings
    // m_read to 10 makes the check and fails as a whole on a mismatch. An empty entry passes at
    // once with a CRC of 0.
    if ((complete && m_crc != m_expectedCrc) || (count == 0 && !complete) || m_read > m_size) {
        setErrorString(QStringLiteral("Damaged zip entry"));
        return -1;
    }
    return count;
}

qint64 ZipEntryReader::writeData(const char*, qint64)
{
    return -1;
}
