/*
 * Declares the helpers with which the archive tests prepare and inspect the disk, and an archive
 * that hands its file work to the shared FileSystemArchive. A DiskArchive and the disk archive
 * therefore reach the same files but are different archives to the code under test. It also keeps
 * two records for the tests to read: how often entries() was called and whether the last reference
 * was released.
 */
#pragma once

#include "kv/archive/filesystemarchive.h"

#include <QByteArray>
#include <QString>

namespace ArchiveTest {

// Writes `content` to `path` directly, creating the file.
void writeFile(const QString& path, const QByteArray& content);

// A second archive over the same disk, so that copies between two archives can be tested.
class DiskArchive : public KV::Archive
{
public:
    QString name() const override { return QStringLiteral("disk"); }
    QString path() const override { return {}; }
    QString absoluteFilePath(const QString& file) const override { return disk().absoluteFilePath(file); }
    QString absoluteFileName(const QString& file) const override { return disk().absoluteFileName(file); }
    QStringList entries(const QString& dir, QStringList nameFilters, QDir::Filters filters,
                        QDir::SortFlags sort) const override
    {
        ++listings;
        return disk().entries(dir, nameFilters, filters, sort);
    }
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override { return disk().openFile(file, mode); }
    bool closeFile(QIODevice* device) override { return disk().closeFile(device); }
    void discardFile(QIODevice* device) override { disk().discardFile(device); }
    bool removeFile(const QString& file) override { return disk().removeFile(file); }
    bool renameFile(const QString& from, const QString& to) override { return disk().renameFile(from, to); }
    void flush() override {}
    bool isReadOnly() const override { return false; }
    bool isWritable(const QString& file) const override { return disk().isWritable(file); }
    bool fileExists(const QString& file) const override { return disk().fileExists(file); }
    bool directoryExists(const QString& dir) const override { return disk().directoryExists(dir); }

    // Mutable because entries() is const and still counts its calls.
    mutable int listings = 0;
    bool freed = false;

protected:
    // Sets the flag and deletes nothing, so a DiskArchive can live on the stack and be examined
    // after its last release.
    void free() override { freed = true; }

private:
    static KV::FileSystemArchive& disk() { return *KV::FileSystemArchive::instance(); }
};

// The names in `dir` other than . and ..
QStringList namesIn(const QString& dir);

} // namespace ArchiveTest
