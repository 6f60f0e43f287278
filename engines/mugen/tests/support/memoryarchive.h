/*
 * Keeps files as byte arrays in a map and serves them through QBuffer devices. A device works on a
 * copy of the bytes; a writable one reaches the map when closeFile() commits it, and discardFile()
 * drops it. The counters let a test see which way a device ended.
 */
#pragma once

#include "kv/archive/archive.h"

#include <QBuffer>
#include <QMap>
#include <QSet>

// An archive of files in memory; commits can be made to fail.
class MemoryArchive : public KV::Archive
{
public:
    QMap<QString, QByteArray> files;
    bool failCommit = false;
    int commits = 0;
    int discards = 0;

    QString name() const override { return QStringLiteral("memory"); }
    QString path() const override { return {}; }
    QString absoluteFilePath(const QString&) const override { return {}; }
    QString absoluteFileName(const QString& file) const override { return file; }
    QStringList entries(const QString&, QStringList, QDir::Filters, QDir::SortFlags) const override
    {
        // The folder, filters and sorting are ignored: the result is the full key list in the
        // map's order.
        return files.keys();
    }
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override
    {
        // ReadWrite includes the ReadOnly bit, so it also needs an existing file; a write-only
        // open may name a new one and starts empty.
        if (mode & QIODevice::ReadOnly && !files.contains(file))
            return nullptr;
        auto* buffer = new QBuffer;
        // The object name carries the map key to closeFile(), which receives nothing but the
        // device.
        buffer->setObjectName(file);
        if (mode & QIODevice::ReadOnly)
            buffer->setData(files.value(file));
        buffer->open(mode);
        return buffer;
    }
    bool closeFile(QIODevice* device) override
    {
        auto* buffer = static_cast<QBuffer*>(device);
        bool ok = true;
        if (buffer->isWritable()) {
            // A failed commit leaves the stored bytes as they were, yet the device is still
            // deleted below, so the caller must not touch it again.
            ok = !failCommit;
            if (ok) {
                files[buffer->objectName()] = buffer->data();
                ++commits;
            }
        }
        delete buffer;
        return ok;
    }
    void discardFile(QIODevice* device) override
    {
        ++discards;
        delete device;
    }
    bool removeFile(const QString& file) override { return files.remove(file) > 0; }
    bool renameFile(const QString&, const QString&) override { return false; }
    void flush() override {}
    bool isReadOnly() const override { return false; }
    bool isWritable(const QString&) const override { return true; }
    bool fileExists(const QString& file) const override { return files.contains(file); }
    bool directoryExists(const QString&) const override { return true; }

protected:
    void free() override {}
};
