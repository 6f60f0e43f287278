#pragma once

#include "zipbridgeglobal.h"

#include <QMap>
#include <QString>

class ZipCache;

// One entry of an archive with pending changes.
struct ZipJournalFile
{
    QString temp;   // the cache file that holds the entry; empty while it is the stored one
    QString source; // the stored entry an untouched entry comes from (its old name when renamed)
};

// The pending changes of one archive.
struct ZipJournalRecord
{
    const ZipCache* owner = nullptr; // the live cache that writes the record; null for lost changes
    bool dirty = false;
    bool complete = true;            // false when the journal ended inside the record
    QString rebuild;                 // the name the new zip file has or takes beside the archive
    bool rebuilt = false;            // that file is complete and synced
    QString identity;                // once rebuilt: what tells that file in place (ZipRebuild::identity)
    QMap<QString, ZipJournalFile> files;
};

// The journal "zipbridge.cache.xml" in the settings folder: for every archive with pending
// changes, which cache file holds which entry. Written whole and atomically after each change,
// read once at start by the recovery.
class ZipJournal
{
public:
    // Every archive that has a cache in this process or lost changes, by canonical path.
    static QMap<QString, ZipJournalRecord> s_zipFiles;

    // The journal file and the folder of the cache files; empty without an application
    // interface (no journal then).
    static QString path();
    static QString cacheFolder();
    // The key of a zip path: canonical, also for a file that does not exist yet.
    static QString key(const QString& zipPath);

    // Writes the dirty records; false when the file cannot be written.
    static bool save();
    // Replaces the map by what the file holds. False on an XML error, whose text goes to
    // error; records read up to it are kept (the interrupted one incomplete).
    static bool load(QString* error);
};
