/*
 * Serves one zip file through the archive interface: lookups and edits turn their path into an
 * entry name with fixPath, and the entry cache does the rest. Opening, removing, renaming and the
 * existence checks refuse an empty name before the cache sees it, while entries lets it stand for
 * the root. Edits gather in the cache, and the zip file changes when flush rebuilds it.
 */
#include "ziparchive.h"

#include "cache/zippath.h"

#include <QFileInfo>


ZipArchive::ZipArchive(const QString& path, bool readOnly)
    : m_path(path)
    , m_cache(path, readOnly)
{
}

ZipArchive::~ZipArchive()
{
    // The cache's own destructor rebuilds nothing, so unsaved changes have to be written into the
    // zip file here.
    m_cache.flush();
}

void ZipArchive::free()
{
    // Needs an archive made with new; nothing may use it afterwards.
    delete this;
}

QString ZipArchive::name() const
{
    return QFileInfo(m_path).baseName();
}

QString ZipArchive::path() const
{
    return QFileInfo(m_path).absolutePath();
}

QString ZipArchive::absoluteFilePath(const QString& file) const
{
    return ZipPath::filePath(file);
}

QString ZipArchive::absoluteFileName(const QString& file) const
{
    return ZipPath::fileName(file);
}

QString ZipArchive::fixPath(const QString& path)
{
    return ZipPath::fix(path);
}

QStringList ZipArchive::entries(const QString& dir, QStringList nameFilters, QDir::Filters filters,
                                QDir::SortFlags sort) const
{
    QString folder = fixPath(dir);
    if (folder.isNull() && !dir.isEmpty())
        return {};
    // The cache matches plain prefixes: without the slash, "a" would also match "ab/c". The root
    // stays empty, a prefix of every name.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return m_cache.list(folder, nameFilters, filters, sort);
}

QIODevice* ZipArchive::openFile(const QString& file, QIODevice::OpenMode mode)
{
    const QString name = fixPath(file);
    return name.isEmpty() ? nullptr : m_cache.file(name, mode);
}

bool ZipArchive::closeFile(QIODevice* device)
{
    return m_cache.closeFile(device);
}

void ZipArchive::discardFile(QIODevice* device)
{
    m_cache.discardFile(device);
}

bool ZipArchive::removeFile(const QString& file)
{
    const QString name = fixPath(file);
    return !name.isEmpty() && m_cache.removeFile(name);
}

bool ZipArchive::renameFile(const QString& from, const QString& to)
{
    const QString source = fixPath(from);
    const QString target = fixPath(to);
    return !source.isEmpty() && !target.isEmpty() && m_cache.renameFile(source, target);
}

void ZipArchive::flush()
{
    m_cache.flush();
}

bool ZipArchive::isReadOnly() const
{
    return m_cache.isReadOnly();
}

bool ZipArchive::isWritable(const QString&) const
{
    return !m_cache.isReadOnly();
}

bool ZipArchive::fileExists(const QString& file) const
{
    const QString name = fixPath(file);
    return !name.isEmpty() && m_cache.contains(name);
}

bool ZipArchive::directoryExists(const QString& dir) const
{
    QString prefix = fixPath(dir);
    // An empty prefix would match any entry, so it is answered here.
    if (prefix.isEmpty())
        return false;
    if (!dir.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    return m_cache.containsPrefix(prefix);
}
