/*
 * Walks the central directory of a zip once and maps each decoded name to its entry's position and
 * raw name bytes. goTo() later turns such a position into the current file of another handle, so
 * it holds only while the zip is unchanged. Every handle goes through prepare() before it is
 * opened.
 */
#include "zipdirectory.h"

#include <QFileInfo>
#include <QTextCodec>

#include <quazip.h>
#include <quazipfileinfo.h>
#include <unzip.h>

#include <vector>

void ZipDirectory::prepare(QuaZip& zip)
{
    QTextCodec* latin1 = QTextCodec::codecForName("ISO-8859-1");
    zip.setFileNameCodec(latin1);
    zip.setCommentCodec(latin1);
}

bool ZipDirectory::read(const QString& path, std::map<QString, ZipStoredEntry>& entries)
{
    entries.clear();
    if (!QFileInfo::exists(path))
        return true;
    QuaZip zip(path);
    prepare(zip);
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    // Names have a 16-bit length.
    std::vector<char> name(65536);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        unz_file_info64 info;
        unz64_file_pos position;
        if (unzGetCurrentFileInfo64(zip.getUnzFile(), &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0)
                != UNZ_OK
            || unzGetFilePos64(zip.getUnzFile(), &position) != UNZ_OK)
            return false;
        const QByteArray bytes(name.data(), int(info.size_filename));
        const bool utf8 = info.flag & UNZ_ENCODING_UTF8;
        // When two stored entries decode to the same name, the later one overwrites the earlier.
        ZipStoredEntry& entry = entries[decodedName(bytes, utf8)];
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        entry.utf8 = utf8;
        entry.name = bytes;
    }
    // The loop ends both after the last entry and on an error; the zip error tells the two apart.
    return zip.getZipError() == UNZ_OK;
}

QString ZipDirectory::decodedName(const QByteArray& bytes, bool utf8Flag)
{
    if (utf8Flag)
        return QString::fromUtf8(bytes);
    // The state counts bad and unfinished sequences. A lone byte E9 at the end leaves
    // remainingChars at 1, so the name is read as Latin-1 "é".
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0 ? utf8 : QString::fromLatin1(bytes);
}

bool ZipDirectory::goTo(QuaZip& zip, const ZipStoredEntry& entry)
{
    // The handle must know it has a current file before the raw move to the entry.
    unz64_file_pos position;
    position.pos_in_zip_directory = entry.directoryOffset;
    position.num_of_file = entry.fileNumber;
    return zip.goToFirstFile() && unzGoToFilePos64(zip.getUnzFile(), &position) == UNZ_OK;
}
