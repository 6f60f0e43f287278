#pragma once

#include "zipbridgeglobal.h"
#include "cache/zipdirectory.h"
#include "cache/ziprebuild.h"

#include <QDir>
#include <QIODevice>
#include <QStringList>

#include <map>
#include <memory>

class ZipCacheFile;
struct ZipJournalRecord;

// The copy-on-write layer between an archive and its zip file. Untouched entries are read
// straight from the zip file; every open for writing gets a fresh cache file that replaces the
// entry when it is closed. The journal names the committed cache files, so a crash loses
// nothing saved. A flush writes the new zip as a safe save (no name beside the old one until
// it is complete and synced) and puts it in place of the old one, so the zip path always
// holds a complete zip.
class ZipCache
{
public:
    // A second cache on the same zip path while the first lives is read-only.
    ZipCache(const QString& path, bool readOnly);
    // Changes that were not rebuilt stay on disk with their journal record, for the recovery
    // at the next start.
    ~ZipCache();

    ZipCache(const ZipCache&) = delete;
    ZipCache& operator=(const ZipCache&) = delete;

    // A device of the entry: a read stream, or for a mode with the write bit a new cache file
    // (read-write: holding the current content). Null when the entry cannot be opened that
    // way.
    QIODevice* file(const QString& name, QIODevice::OpenMode mode);
    // A written device becomes the entry's content; a read stream is deleted. False when what
    // was written could not be kept (the entry keeps its content).
    bool closeFile(QIODevice* device);
    // A written device is thrown away with its bytes; a read stream is deleted.
    void discardFile(QIODevice* device);
    bool removeFile(const QString& name);
    bool renameFile(const QString& from, const QString& to);
    // Rebuilds the zip file when there are changes; true when it was rebuilt. A failure leaves
    // the old zip file and the changes as they were, and tells the user which file and why.
    bool flush();
    // Drops every change: the table is the zip file's again.
    void reset();
    // Writes the journal; tells the user when it cannot be written.
    void saveCacheInfo();
    // The lost-cache recovery, once per process at start.
    static void initialize();

    bool isReadOnly() const { return m_readOnly; }
    bool isDirty() const { return m_dirty; }
    // Only names that callers can reach count (ZipPath::isReachable).
    bool contains(const QString& name) const;
    bool containsPrefix(const QString& prefix) const;
    // The names in folder (empty or ending with "/"), files and folders as filters ask.
    QStringList list(const QString& folder, const QStringList& nameFilters, QDir::Filters filters,
                     QDir::SortFlags sort) const;

private:
    friend class ZipRecovery;

    struct Entry
    {
        QString source; // the stored entry the content comes from while there is no cache file
        std::unique_ptr<ZipCacheFile> cache;
    };
    struct Pending
    {
        QString name;
        std::unique_ptr<ZipCacheFile> file;
    };

    // A recovery cache: takes over a lost record and its cache files.
    ZipCache(const QString& key, ZipJournalRecord& record);
    // Restores the record's entries; false when a cache file or stored entry is missing.
    bool adopt(const ZipJournalRecord& record);

    void load();
    bool owns() const;
    ZipJournalRecord* record() const;
    bool copyContent(const QString& name, QIODevice& to);
    QIODevice* readStream(const Entry& entry, QIODevice::OpenMode mode) const;
    bool rebuild(QString* reason);
    bool writeZip(ZipRebuild& zip);
    // The bytes and flag an entry is written under.
    ZipRebuild::Name writtenName(const QString& name, const Entry& entry) const;
    void changed();

    QString m_path;
    std::map<QString, ZipStoredEntry> m_stored;
    std::map<QString, Entry> m_entries;
    std::map<QIODevice*, Pending> m_pending;
    bool m_readable = true;
    bool m_dirty = false;
    bool m_readOnly = false;
    QString m_rebuild;
    bool m_rebuilt = false;
    QString m_identity;
    // The last rebuild failed and the user was told; cleared by a change.
    bool m_failureTold = false;
};
