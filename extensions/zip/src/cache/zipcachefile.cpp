/*
 * Creates files with random names in the cache folder and ties each one's life on disk to its
 * object: the destructor closes and deletes it unless keep() was called.
 */
#include "zipcachefile.h"

#include "kv/archive/archive.h"

#include <QDir>

#include <unistd.h>

ZipCacheFile::ZipCacheFile(const QString& path)
    : KV::CheckedFile(path)
{
}

ZipCacheFile::~ZipCacheFile()
{
    close();
    if (!m_keep)
        remove();
}

std::unique_ptr<ZipCacheFile> ZipCacheFile::create(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    for (int attempt = 0; attempt < 16; ++attempt) {
        auto file = std::make_unique<ZipCacheFile>(folder + QLatin1Char('/') + KV::randomString(12));
        // NewOnly fails on a name already taken, so a collision leads to another random name, up
        // to 16 tries.
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly))
            return file;
        file->keep(); // never remove a file that someone else made
    }
    return nullptr;
}

void ZipCacheFile::keep()
{
    m_keep = true;
}

bool ZipCacheFile::sync()
{
    return !writeFailed() && KV::flushWritten(this) && ::fsync(handle()) == 0;
}
