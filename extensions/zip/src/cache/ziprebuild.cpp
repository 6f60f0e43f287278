/*
 * Builds a new zip by streaming entries from m_reader, the old file, to m_writer, which writes
 * into m_file. The order is open(), then copy() and deflate() for the entries, then finish(), then
 * commit(). Entries share the member buffers, so they are written strictly one after another. Only
 * a successful commit() sets m_finished; otherwise the destructor discards the new file.
 */
#include "ziprebuild.h"

#include "cache/zipdirectory.h"

#include "kv/archive/archive.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <quazip.h>
#include <unzip.h>
#include <zip.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

constexpr qint64 chunkSize = 256 * 1024;
// Names, extra fields and comments have 16-bit lengths.
constexpr size_t maximumField = 65536;
// "Made by" Unix, version 3.0: the high half of the external attributes is a file mode.
constexpr uLong madeByUnix = (3 << 8) | 30;
// A regular file, rw-r--r--.
constexpr uLong regularFile = 0100644;

// Device 2049 and inode 77 give "2049:77". A rename within one file system keeps both numbers.
QString identityOf(const struct stat& status)
{
    return QStringLiteral("%1:%2").arg(quint64(status.st_dev)).arg(quint64(status.st_ino));
}

} // namespace

ZipRebuild::ZipRebuild(const QString& path)
    : m_path(path)
    , m_file(path)
    , m_buffer(chunkSize)
    , m_name(maximumField)
    , m_centralExtra(maximumField)
    , m_comment(maximumField)
{
}

ZipRebuild::~ZipRebuild()
{
    if (m_finished)
        return;
    // The writer goes first because it holds a pointer to m_file and may still write to it while
    // closing.
    m_writer.reset();
    m_file.discard();
}

ZipRebuild::Name ZipRebuild::newName(const QString& name)
{
    // ASCII bytes are the same in either encoding, so "a.txt" needs no flag, while "é.txt" is
    // stored with the bytes C3 A9 and the flag.
    const bool ascii = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() <= 0x7f; });
    return ascii ? Name{name.toLatin1(), false} : Name{name.toUtf8(), true};
}

bool ZipRebuild::open()
{
    // A missing archive is no error: m_reader stays null, the new zip starts empty and copy()
    // fails.
    if (QFileInfo::exists(m_path)) {
        m_reader = std::make_unique<QuaZip>(m_path);
        ZipDirectory::prepare(*m_reader);
        if (!m_reader->open(QuaZip::mdUnzip))
            return false;
    }
    if (!m_file.open(QIODevice::WriteOnly))
        return false;
    m_writer = std::make_unique<QuaZip>(&m_file);
    ZipDirectory::prepare(*m_writer);
    // The file is synced before it is closed.
    m_writer->setAutoClose(false);
    // Without data descriptors, the sizes and CRC stand in each entry's local header.
    m_writer->setDataDescriptorWritingEnabled(false);
    if (!m_writer->open(QuaZip::mdCreate))
        return false;
    if (m_reader)
        m_writer->setComment(m_reader->getComment());
    return true;
}

bool ZipRebuild::copy(const ZipStoredEntry& entry, const QString& renamedTo)
{
    // The minizip calls keep what QuaZip's own would change: the name bytes and flag of each
    // entry (QuaZip sets the UTF-8 flag for a whole zip), its DOS time and its extra fields.
    if (!m_reader || !ZipDirectory::goTo(*m_reader, entry))
        return false;
    unzFile from = m_reader->getUnzFile();
    unz_file_info64 info;
    std::vector<char>& name = m_name;
    std::vector<char>& centralExtra = m_centralExtra;
    std::vector<char>& comment = m_comment;
    // One byte of the comment buffer is held back for the terminating zero set below, since
    // minizip takes the comment as a C string.
    if (unzGetCurrentFileInfo64(from, &info, name.data(), uLong(name.size()), centralExtra.data(),
                                uLong(centralExtra.size()), comment.data(), uLong(comment.size() - 1))
            != UNZ_OK
        || (info.flag & 1) || info.compressed_size >= 0xffffffffu || info.uncompressed_size >= 0xffffffffu)
        return false;
    comment[info.size_file_comment] = 0;
    QByteArray storedName(name.data(), int(info.size_filename));
    uLong flag = info.flag & UNZ_ENCODING_UTF8;
    // Null means "keep the stored name"; the stored bytes and their flag are replaced together,
    // since the flag describes the bytes.
    if (!renamedTo.isNull()) {
        const Name renamed = newName(renamedTo);
        flag = renamed.utf8 ? UNZ_ENCODING_UTF8 : 0;
        storedName = renamed.bytes;
    }
    int method = 0;
    int level = 0;
    // The last argument asks for raw reading: the data comes out still compressed, and method and
    // level are filled in for the new header.
    if (unzOpenCurrentFile2(from, &method, &level, 1) != UNZ_OK)
        return false;
    // The local header has its own extra field, which can differ from the central one. The first
    // call, without a buffer, returns its size.
    const int localSize = unzGetLocalExtrafield(from, nullptr, 0);
    std::vector<char> localExtra(size_t(std::max(localSize, 0)));
    if (localSize > 0 && unzGetLocalExtrafield(from, localExtra.data(), unsigned(localSize)) != localSize) {
        unzCloseCurrentFile(from);
        return false;
    }
    zip_fileinfo times = {};
    // minizip uses a nonzero dosDate as it is and ignores the broken-down time, so the stored time
    // survives exactly.
    times.dosDate = info.dosDate;
    times.internal_fa = info.internal_fa;
    times.external_fa = info.external_fa;
    bool copied = zipOpenNewFileInZip4_64(m_writer->getZipFile(), storedName.constData(), &times,
                                          localExtra.data(), unsigned(localExtra.size()), centralExtra.data(),
                                          unsigned(info.size_file_extra), comment.data(), method, level, 1,
                                          -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                          info.version, flag, 0)
        == ZIP_OK;
    // A count of 0 is the end of the data and a negative one is a read error, which makes copied
    // false.
    for (int count = 0; copied && (count = unzReadCurrentFile(from, m_buffer.data(), unsigned(chunkSize))) != 0;)
        copied = count > 0 && zipWriteInFileInZip(m_writer->getZipFile(), m_buffer.data(), unsigned(count)) == ZIP_OK;
    unzCloseCurrentFile(from);
    // The writer saw only compressed bytes, so the original size and CRC must be handed to it. The
    // entry is closed even after a failed copy, and the failure is still returned.
    return zipCloseFileInZipRaw64(m_writer->getZipFile(), info.uncompressed_size, info.crc) == ZIP_OK && copied;
}

bool ZipRebuild::deflate(const Name& name, QIODevice& content)
{
    const uLong flag = name.utf8 ? UNZ_ENCODING_UTF8 : 0;
    const QDateTime now = QDateTime::currentDateTime();
    zip_fileinfo info = {};
    info.tmz_date.tm_sec = uInt(now.time().second());
    info.tmz_date.tm_min = uInt(now.time().minute());
    info.tmz_date.tm_hour = uInt(now.time().hour());
    info.tmz_date.tm_mday = uInt(now.date().day());
    // minizip counts months from 0 and QDate from 1, so January is passed as 0. The year is passed
    // in full.
    info.tmz_date.tm_mon = uInt(now.date().month() - 1);
    info.tmz_date.tm_year = uInt(now.date().year());
    // The Unix mode sits in the upper 16 bits: octal 100644 is 0x81A4, which gives 0x81A40000.
    info.external_fa = uLong(regularFile) << 16;
    if (zipOpenNewFileInZip4_64(m_writer->getZipFile(), name.bytes.constData(), &info, nullptr, 0,
                                nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, madeByUnix, flag, 0)
        != ZIP_OK)
        return false;
    bool written = true;
    // Reading starts at the device's current position. A read error ends the loop with written
    // false, so a damaged source is not taken for a shorter one.
    for (qint64 count = 0; written && (count = content.read(m_buffer.data(), chunkSize)) != 0;)
        written = count > 0 && zipWriteInFileInZip(m_writer->getZipFile(), m_buffer.data(), unsigned(count)) == ZIP_OK;
    return zipCloseFileInZip(m_writer->getZipFile()) == ZIP_OK && written;
}

bool ZipRebuild::finish()
{
    // Closing writes the central directory, so it must come before the flush and the fsync.
    // Automatic closing is off, which keeps the handle valid for both.
    m_writer->close();
    return m_writer->getZipError() == ZIP_OK && KV::flushWritten(&m_file) && ::fsync(m_file.handle()) == 0;
}

QString ZipRebuild::identity() const
{
    struct stat status;
    // Asks the open handle, so it works while the file has no name yet; it must therefore be
    // called before the file is closed.
    return ::fstat(m_file.handle(), &status) == 0 ? identityOf(status) : QString();
}

QString ZipRebuild::identity(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? identityOf(status) : QString();
}

bool ZipRebuild::commit()
{
    // The reader holds the old file open; the new one takes its name from here.
    m_reader.reset();
    // Set before the attempt, so that errorString() can tell a failed replacement from an
    // unreadable archive when m_file reports no error.
    m_committing = true;
    m_finished = m_file.commit();
    return m_finished;
}

QString ZipRebuild::errorString() const
{
    // The most specific cause comes first: a recorded write failure, then the file's own error,
    // then the step that was reached.
    if (m_file.writeFailed())
        return m_file.writeFailure();
    if (m_file.error() != QFileDevice::NoError)
        return m_file.errorString();
    if (m_committing)
        return QCoreApplication::translate("ZipRebuild", "the new archive could not take the old one's place");
    return QCoreApplication::translate("ZipRebuild", "the archive or one of its changed entries could not be read");
}
