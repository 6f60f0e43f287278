#pragma once

#include "zipbridgeglobal.h"
#include "cache/zipcache.h"

#include "kv/archive/archive.h"

// A zip file seen as a folder. Paths are normalised into entry names (fixPath) and every
// operation goes to the entry cache, which rebuilds the zip file on flush and on release.
class ZipArchive : public KV::Archive
{
public:
    ZipArchive(const QString& path, bool readOnly);
    // Flushes first: a dirty cache rebuilds the zip file.
    ~ZipArchive() override;

    QString name() const override;
    QString path() const override;
    QString absoluteFilePath(const QString& file) const override;
    QString absoluteFileName(const QString& file) const override;
    // The entry table (stored, plus written, less removed) as a folder listing.
    QStringList entries(const QString& dir, QStringList nameFilters, QDir::Filters filters,
                        QDir::SortFlags sort) const override;
    using KV::Archive::entries;
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override;
    bool closeFile(QIODevice* device) override;
    void discardFile(QIODevice* device) override;
    bool removeFile(const QString& file) override;
    bool renameFile(const QString& from, const QString& to) override;
    void flush() override;
    bool isReadOnly() const override;
    bool isWritable(const QString& file) const override;
    bool fileExists(const QString& file) const override;
    bool directoryExists(const QString& dir) const override;

    // The entry name of a caller's path (ZipPath::fix).
    static QString fixPath(const QString& path);

protected:
    void free() override;

private:
    QString m_path;
    ZipCache m_cache;
};
