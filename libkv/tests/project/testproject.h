#pragma once

// A small stand-in engine for the project model: a file held in memory, a project that
// reads the [Files] section of a definition file, and a parent project without an engine.

#include "support/nullengine.h"

#include "kv/archive/archive.h"
#include "kv/extension/archiveextension.h"
#include "kv/engineapi/engine.h"
#include "kv/project/parentproject.h"
#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QString>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

namespace KVTest {

class TestFile : public KV::ProjectFile
{
public:
    explicit TestFile(const QString& name = QString()) : m_name(name) {}

    QByteArray content;
    bool modified = false;
    bool saveable = true;
    int loads = 0;

    bool isEmpty() const override { return content.isEmpty(); }
    bool canSave() const override { return saveable; }
    bool isModified() const override { return modified; }
    QString fileName() const override { return m_name; }
    bool fromFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job) override;
    bool toFile(KV::Archive& archive, const QString& name, unsigned flags, KV::JobStats* job) override;
    QList<SearchResult> search(const KV::RegExp&, unsigned) const override { return {}; }
    void replace(const QList<SearchResult>&, const QString&) override {}
    void deleteThis() override { delete this; }
    KV::Messages* fileMessages() const override { return nullptr; }

    void edit(const QByteArray& text) { content = text; modified = true; }

private:
    QString m_name;
};

// An engine that knows its comment token, executable and project type names, nothing more.
class TestEngine : public NullEngine
{
public:
    QString queryString(StringType type, unsigned index) const override;
};

class TestParentProject : public KV::ParentProject
{
public:
    TestParentProject(const QString& root, KV::Archive& archive, bool* deleted = nullptr)
        : KV::ParentProject(root, archive), m_deleted(deleted) {}

    KV::Engine* engine() const override { return m_engine; }
    KV::Engine* m_engine = nullptr;
    bool saveToRun(ProcessInfo&) override { return false; }
    void fileListWithDependencies(const QString&, QStringList&) const override {}
    void deleteThis() override
    {
        if (m_deleted)
            *m_deleted = true;
        delete this;
    }

private:
    bool* m_deleted;
};

// The groups of a [Files] key: sprite, sound, anim, scripts; other keys have kind 5.
int kindOfKey(const QString& key);

class TestProject : public KV::Project
{
public:
    TestProject(KV::ParentProject* parent, KV::ProjectFile* main) : KV::Project(parent, 0, main, true) {}

    // Reads the main file and every member that exists; null when the main file cannot be
    // read (nothing is left registered then).
    static TestProject* open(KV::ParentProject* parent, const QString& path);

    void release() override
    {
        KV::Project::release();
        delete this;
    }
    QString name() const override { return QStringLiteral("test"); }
    QString versionString() const override { return QString(); }
    QPair<qint32, qint32> localCoord() const override { return {320, 240}; }
    QPair<qreal, qreal> scale() const override { return {1, 1}; }
    void fileList(QList<FileInfo>& files) const override;
};

// A writable copy of fixture folders (relative to the fixtures) below a temporary folder.
class FixtureCopy
{
public:
    explicit FixtureCopy(const QStringList& folders);
    QString path(const QString& relative = QString()) const;

private:
    QTemporaryDir m_dir;
};

void writeFile(const QString& path, const QByteArray& content);

} // namespace KVTest

namespace KVTest {

// An archive held in memory (stands in for a zip): names are plain keys.
class MemoryArchive : public KV::Archive
{
public:
    explicit MemoryArchive(bool readOnly = false) : m_readOnly(readOnly) {}

    QMap<QString, QByteArray> files;

    QString name() const override { return QStringLiteral("memory"); }
    QString path() const override { return QStringLiteral("/memory"); }
    QString absoluteFilePath(const QString& file) const override { return file.section(QLatin1Char('/'), 0, -2); }
    QString absoluteFileName(const QString& file) const override { return QDir::cleanPath(file); }
    QStringList entries(const QString& dir, QStringList, QDir::Filters, QDir::SortFlags) const override;
    QIODevice* openFile(const QString& file, QIODevice::OpenMode mode) override;
    bool closeFile(QIODevice* device) override;
    void discardFile(QIODevice* device) override { delete device; }
    bool removeFile(const QString& file) override { return files.remove(file) > 0; }
    bool renameFile(const QString&, const QString&) override { return false; }
    void flush() override {}
    bool isReadOnly() const override { return m_readOnly; }
    bool isWritable(const QString&) const override { return !m_readOnly; }
    bool fileExists(const QString& file) const override { return files.contains(QDir::cleanPath(file)); }
    bool directoryExists(const QString&) const override { return false; }

protected:
    void free() override { delete this; }

private:
    bool m_readOnly;
};

} // namespace KVTest

namespace KVTest {

// Stands in for the zip extension: its archives are memory archives it keeps for the test.
class ZipStandIn : public KV::ArchiveExtension
{
public:
    ~ZipStandIn() override;
    void release() override {}
    Type type() const override { return TypeArchive; }
    const char* extension() const override { return "ZIP"; }
    const char* extensionName() const override { return "ZIP Archive"; }
    KV::Archive* archive(const QString& path, bool readOnly) const override;

    mutable QMap<QString, MemoryArchive*> made;
};

} // namespace KVTest
