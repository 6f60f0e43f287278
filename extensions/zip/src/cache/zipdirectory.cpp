#include "zipdirectory.h"

#include <QFileInfo>
#include <QTextCodec>

#include <quazip.h>
#include <quazipfileinfo.h>
#include <unzip.h>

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
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        unz_file_info64 info;
        unz64_file_pos position;
        if (unzGetCurrentFileInfo64(zip.getUnzFile(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzGetFilePos64(zip.getUnzFile(), &position) != UNZ_OK)
            return false;
        ZipStoredEntry& entry = entries[zip.getCurrentFileName()];
        entry.directoryOffset = position.pos_in_zip_directory;
        entry.fileNumber = position.num_of_file;
        entry.utf8 = info.flag & UNZ_ENCODING_UTF8;
    }
    return zip.getZipError() == UNZ_OK;
}

bool ZipDirectory::goTo(QuaZip& zip, const ZipStoredEntry& entry)
{
    // The handle must know it has a current file before the raw move to the entry.
    unz64_file_pos position;
    position.pos_in_zip_directory = entry.directoryOffset;
    position.num_of_file = entry.fileNumber;
    return zip.goToFirstFile() && unzGoToFilePos64(zip.getUnzFile(), &position) == UNZ_OK;
}
