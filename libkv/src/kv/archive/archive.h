#pragma once

#include "kv/core/object.h"

#include <QDir>
#include <QIODevice>
#include <QString>
#include <QStringList>

namespace KV {

// A container that names files by path: the plain file system, or a container file that an
// extension opens (a zip). Counted: made with one reference; holders take their own with
// addRef() and give it back with release(); free() runs when the last one is gone.
//
// A device from openFile() belongs to the archive that opened it: hand it back through
// closeFile() or discardFile(), which dispose of it; never delete it.
class KV_EXPORT Archive : public Object
{
public:
    Archive();
    void release() override;
    ~Archive() override;

    // Display name and folder of the container file; empty for the file system.
    virtual QString name() const = 0;
    virtual QString path() const = 0;

    // Absolute path of the folder that holds `file`, and of `file` itself.
    virtual QString absoluteFilePath(const QString& file) const = 0;
    virtual QString absoluteFileName(const QString& file) const = 0;

    // Names (not paths) of the entries of `dir`.
    virtual QStringList entries(const QString& dir, QStringList nameFilters, QDir::Filters filters,
                                QDir::SortFlags sort) const = 0;

    // An open device, or null.
    virtual QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) = 0;
    // Finishes the device and disposes of it. True when what was written is in place (always
    // true for a device opened for reading); false leaves the old content of the file as it was.
    virtual bool closeFile(QIODevice* device) = 0;
    // Abandons what was written (the old content stays) and disposes of the device.
    virtual void discardFile(QIODevice* device) = 0;

    virtual bool removeFile(const QString& file) = 0;
    virtual bool renameFile(const QString& from, const QString& to) = 0;
    // Writes pending changes of the container.
    virtual void flush() = 0;
    // The whole container refuses writes.
    virtual bool isReadOnly() const = 0;
    // This file may be written.
    virtual bool isWritable(const QString& file) const = 0;
    virtual bool fileExists(const QString& file) const = 0;
    virtual bool directoryExists(const QString& dir) const = 0;

    QStringList entries(const QString& dir, QDir::Filters filters, QDir::SortFlags sort) const;

    // Takes one more reference.
    void addRef();

    // How to write `path` (a path of this archive) as seen from the folder `base` (no
    // trailing separator) of archive `other`: relative when `other` is this archive, else
    // `path` unchanged.
    QString relativePath(const QString& path, Archive* other, const QString& base) const;

protected:
    // Disposes of the archive once its count has reached zero.
    virtual void free() = 0;

private:
    int m_references = 1;
};

// Copies one file between archives in blocks; the target is written safely. False when the
// copy is of a file onto itself, when either side cannot be opened, or when reading, writing
// or committing fails (the target then keeps its old content).
KV_EXPORT bool copyFile(Archive& from, const QString& fromName, Archive& to, const QString& toName);

// The absolute name of `base` + `relative` with each component of `relative` in the letter
// case that the archive really holds. "\" counts as a separator, so names written on Windows
// resolve too. A component with no match keeps its written case; the (missing) path is still
// returned.
KV_EXPORT QString fixFileCase(const QString& base, Archive& archive, const QString& relative);

// Writes what a file device still buffers through to its file, so that a full disk is met
// while the device can still say why (its errorString()). True when everything reached the
// file, and for a device that is no file.
KV_EXPORT bool flushWritten(QIODevice* device);

// Reads and drops `count` bytes; always ends, also at the end of the device.
KV_EXPORT void skipRead(QIODevice* device, unsigned count);

// `count` letters and digits drawn at random.
KV_EXPORT QString randomString(int count);

} // namespace KV
