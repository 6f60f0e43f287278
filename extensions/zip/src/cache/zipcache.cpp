/*
 * Holds the edited state of a zip file as a table from entry name to content, which is either a
 * cache file or a stored entry. Loading fills the table from the zip directory; closing a written
 * device, removing and renaming edit it, and each of these edits is saved to the journal. A flush
 * writes a new zip from the table, commits it and loads the table again. The journal is saved
 * before the steps that depend on it, and only by the cache that owns the record for its path.
 */
#include "zipcache.h"

#include "cache/zippath.h"
#include "cache/zipcachefile.h"
#include "cache/zipentryreader.h"
#include "cache/zipjournal.h"
#include "cache/zipmessages.h"
#include "cache/ziprebuild.h"
#include "cache/ziprecovery.h"

#include "kv/core/interface.h"
#include "kv/core/progressprovider.h"
#include "kv/core/progressstats.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ZipCache", text);
}

// The rename of the new zip file survives a power cut only once its folder is synced.
void syncFolder(const QString& path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// Sorts by name as the flags ask; time and size, which entries do not keep apart from the
// stored zip, sort by name too. The first `folders` names stay in front.
void sortListing(QStringList& names, QDir::SortFlags sort, int folders)
{
    if (sort == QDir::NoSort || (sort & QDir::SortByMask) == QDir::Unsorted)
        return;
    const Qt::CaseSensitivity cs = sort & QDir::IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const auto before = [cs](const QString& a, const QString& b) { return a.compare(b, cs) < 0; };
    // The two parts are sorted, and below reversed, on their own, so Reversed does not carry names
    // from one part into the other. With folders at 0 the first part is empty and the list is
    // sorted as a whole.
    std::sort(names.begin(), names.begin() + folders, before);
    std::sort(names.begin() + folders, names.end(), before);
    if (sort & QDir::Reversed) {
        std::reverse(names.begin(), names.begin() + folders);
        std::reverse(names.begin() + folders, names.end());
    }
}

} // namespace

ZipCache::ZipCache(const QString& path, bool readOnly)
    : m_path(ZipJournal::key(path))
    , m_readOnly(readOnly)
{
    auto& journal = ZipJournal::s_zipFiles;
    // An existing record overrides a request for writing. A read-only cache registers nothing, so
    // it does not stop a later cache from becoming the owner.
    if (journal.contains(m_path))
        m_readOnly = true; // another cache, or lost changes of an earlier run, hold the archive
    else if (!m_readOnly)
        journal[m_path].owner = this;
    load();
}

ZipCache::ZipCache(const QString& key, ZipJournalRecord& record)
    : m_path(key)
{
    // The record must be the journal's own one under this key, because owns looks it up again by
    // m_path.
    record.owner = this;
    load();
}

ZipCache::~ZipCache()
{
    // Files still open for writing were not committed to the table, so they are dropped even when
    // the changes are kept.
    m_pending.clear();
    if (!owns())
        return;
    ZipJournalRecord* kept = record();
    if (m_dirty && !ZipJournal::path().isEmpty()) {
        // The journal names these files: they are the changes the next start offers again.
        for (auto& entry : m_entries)
            if (entry.second.cache)
                entry.second.cache->keep();
        // The record stays without an owner: while it is there, a new cache on this path opens
        // read-only.
        kept->owner = nullptr;
        return;
    }
    ZipJournal::s_zipFiles.remove(m_path);
}

bool ZipCache::owns() const
{
    const ZipJournalRecord* own = record();
    // Finding a record is not enough, since a second cache on the same path finds the first one's.
    return own && own->owner == this;
}

ZipJournalRecord* ZipCache::record() const
{
    auto it = ZipJournal::s_zipFiles.find(m_path);
    return it == ZipJournal::s_zipFiles.end() ? nullptr : &it.value();
}

void ZipCache::load()
{
    m_entries.clear();
    m_readable = ZipDirectory::read(m_path, m_stored);
    // With m_readable false, file, flush and adopt refuse, so a zip that could not be read is not
    // rebuilt from an empty table.
    if (!m_readable)
        m_stored.clear();
    // The source starts equal to the key. A rename moves the entry to another key and leaves the
    // source alone, which is how writeZip recognises it.
    for (const auto& stored : m_stored)
        m_entries[stored.first].source = stored.first;
}

bool ZipCache::contains(const QString& name) const
{
    return ZipPath::isReachable(name) && m_entries.count(name) != 0;
}

bool ZipCache::containsPrefix(const QString& prefix) const
{
    // The map is sorted, so names sharing a prefix lie together: the walk starts at the first
    // candidate and ends at the first mismatch.
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.startsWith(prefix); ++it)
        if (ZipPath::isReachable(it->first))
            return true;
    return false;
}

QStringList ZipCache::list(const QString& folder, const QStringList& nameFilters, QDir::Filters filters,
                           QDir::SortFlags sort) const
{
    QStringList files;
    QStringList folders;
    // For folder "a/" the names "a/b.txt", "a/c/d" and "a/c/e" give the file "b.txt" and the
    // folder "c" once. Entries below one subfolder are neighbours, so comparing with the last
    // folder is enough to avoid duplicates.
    for (auto it = m_entries.lower_bound(folder); it != m_entries.end() && it->first.startsWith(folder); ++it) {
        if (!ZipPath::isReachable(it->first))
            continue;
        const QString rest = it->first.mid(folder.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash < 0) {
            // An empty rest is the entry of the folder itself.
            if (!rest.isEmpty())
                files.append(rest);
        } else if (slash > 0 && (folders.isEmpty() || folders.last() != rest.left(slash))) {
            folders.append(rest.left(slash));
        }
    }
    const bool anyType = !(filters & QDir::TypeMask);
    const auto named = [&nameFilters](const QString& name) {
        return nameFilters.isEmpty() || QDir::match(nameFilters, name);
    };
    QStringList result;
    // With AllDirs set, folders are listed whatever the name filters say; otherwise they have to
    // match like files.
    if (anyType || filters & (QDir::Dirs | QDir::AllDirs))
        for (const QString& name : folders)
            if (filters & QDir::AllDirs || named(name))
                result.append(name);
    if (anyType || filters & QDir::Files)
        for (const QString& name : files)
            if (named(name))
                result.append(name);
    sortListing(result, sort, sort & QDir::DirsFirst ? result.size() - files.size() : 0);
    return result;
}

QIODevice* ZipCache::readStream(const Entry& entry, QIODevice::OpenMode mode) const
{
    if (entry.cache) {
        // Each reader gets its own QFile, so readers of one entry do not share a position.
        auto device = std::make_unique<QFile>(entry.cache->fileName());
        return device->open(mode) ? device.release() : nullptr;
    }
    // A stored entry is read as it is: no text translation.
    if (mode != QIODevice::ReadOnly)
        return nullptr;
    // An entry without a cache file has its source in m_stored; load, renameFile and a successful
    // adopt keep this true, and at would throw without it.
    return ZipEntryReader::open(m_path, m_stored.at(entry.source)).release();
}

bool ZipCache::copyContent(const QString& name, QIODevice& to)
{
    std::unique_ptr<QIODevice> from(readStream(m_entries.at(name), QIODevice::ReadOnly));
    if (!from)
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 count = from->read(buffer, sizeof buffer);
        // Zero is the end of the content, a negative count a read error. The rewind lets the
        // caller start at byte 0 of the copy.
        if (count <= 0)
            return count == 0 && to.seek(0);
        if (to.write(buffer, count) != count)
            return false;
    }
}

QIODevice* ZipCache::file(const QString& name, QIODevice::OpenMode mode)
{
    if (!m_readable || !ZipPath::isReachable(name))
        return nullptr;
    const bool known = contains(name);
    if (!(mode & QIODevice::WriteOnly))
        return known ? readStream(m_entries.at(name), mode) : nullptr;
    if (m_readOnly)
        return nullptr;
    // The table is left alone until closeFile, so readers keep getting the old content meanwhile.
    // Two writers of one name get separate files, and the one closed last wins.
    std::unique_ptr<ZipCacheFile> cached = ZipCacheFile::create(ZipJournal::cacheFolder());
    if (!cached || ((mode & QIODevice::ReadOnly) && known && !copyContent(name, *cached)))
        return nullptr;
    // Taken before the move: the cache keeps ownership, and the bare pointer is the key by which
    // closeFile and discardFile find the file again.
    QIODevice* device = cached.get();
    m_pending[device] = {name, std::move(cached)};
    return device;
}

bool ZipCache::closeFile(QIODevice* device)
{
    if (!device)
        return false;
    auto pending = m_pending.find(device);
    // A device that is not pending is a read stream, which the cache does not own or track.
    if (pending == m_pending.end()) {
        delete device;
        return true;
    }
    std::unique_ptr<ZipCacheFile> written = std::move(pending->second.file);
    const QString name = pending->second.name;
    m_pending.erase(pending);
    // The table has not been touched yet, so a failure here just destroys the new file.
    if (!written->sync())
        return false;
    written->close();
    // A new name gets an entry with an empty source. An overwritten one keeps its source, so
    // writtenName can still reuse the stored name.
    Entry& entry = m_entries[name];
    // The old file goes only once the journal names the new one.
    std::unique_ptr<ZipCacheFile> old = std::exchange(entry.cache, std::move(written));
    changed();
    return true;
}

void ZipCache::discardFile(QIODevice* device)
{
    // Erasing a pending file destroys its device as well; deleting it again would be a double
    // free.
    if (!m_pending.erase(device))
        delete device;
}

bool ZipCache::removeFile(const QString& name)
{
    auto it = m_entries.find(name);
    if (m_readOnly || it == m_entries.end() || !ZipPath::isReachable(name))
        return false;
    // Held until the return, so the file outlives the journal save that stops naming it.
    std::unique_ptr<ZipCacheFile> old = std::move(it->second.cache);
    m_entries.erase(it);
    changed();
    return true;
}

bool ZipCache::renameFile(const QString& from, const QString& to)
{
    auto it = m_entries.find(from);
    // An existing target is refused, not replaced, and that covers renaming an entry to its own
    // name.
    if (m_readOnly || it == m_entries.end() || m_entries.count(to) || !ZipPath::isReachable(from)
        || !ZipPath::isReachable(to))
        return false;
    // An untouched entry keeps its stored source, so it is still copied raw.
    m_entries[to] = std::move(it->second);
    m_entries.erase(from);
    changed();
    return true;
}

void ZipCache::changed()
{
    m_dirty = true;
    m_failureTold = false;
    saveCacheInfo();
}

void ZipCache::saveCacheInfo()
{
    if (!KV::Interface::instance() || !owns())
        return;
    ZipJournalRecord* own = record();
    own->dirty = m_dirty;
    own->rebuild = m_rebuild;
    own->rebuilt = m_rebuilt;
    own->identity = m_identity;
    own->files.clear();
    // The whole table is recorded, not just the edits: an untouched "a" renamed to "b" is saved as
    // "b" with no file and source "a", and a removed entry is simply absent. A clean table leaves
    // the list empty.
    if (m_dirty)
        for (const auto& entry : m_entries)
            own->files[entry.first] = {entry.second.cache ? entry.second.cache->fileName() : QString(),
                                       entry.second.source};
    if (!ZipJournal::save())
        ZipMessages::critical(translated("Error!"), translated("Can't open zip cache database!"));
}

void ZipCache::reset()
{
    // Destroys devices still open for writing. A successful flush comes through here too, so
    // writers must be closed or discarded before it.
    m_pending.clear();
    m_dirty = false;
    m_rebuild.clear();
    m_rebuilt = false;
    m_identity.clear();
    load();
    saveCacheInfo();
}

bool ZipCache::flush()
{
    // False here means there was nothing to do or nothing readable, and the user is told nothing.
    if (!m_dirty || !m_readable)
        return false;
    QString reason;
    if (rebuild(&reason))
        return true;
    // Released, an archive is flushed once more: the same failure is told once.
    if (!m_failureTold)
        ZipMessages::critical(translated("Error!"),
                              translated("Can't rebuild the zip archive '%1': %2. Its changes are kept.").arg(m_path, reason));
    m_failureTold = true;
    return false;
}

bool ZipCache::rebuild(QString* reason)
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        *reason = translated("its folder could not be made");
        return false;
    }
    ZipRebuild zip(m_path);
    bool rebuilt = zip.open();
    if (rebuilt) {
        // Where the new file has a name while it is written, a crash leaves it for the
        // recovery to remove.
        m_rebuild = zip.pendingName();
        saveCacheInfo();
        rebuilt = writeZip(zip);
    }
    if (rebuilt) {
        // From here on the journal says the new file is complete and how to know it in place:
        // a crash before it replaces the old one, or before the journal learns that it did,
        // is finished by the recovery.
        m_rebuilt = true;
        m_identity = zip.identity();
        saveCacheInfo();
        rebuilt = zip.commit();
    }
    // The journal forgets the new file, but m_dirty stays set, so the changes remain recorded and
    // a later flush tries again.
    if (!rebuilt) {
        *reason = zip.errorString();
        m_rebuild.clear();
        m_rebuilt = false;
        m_identity.clear();
        saveCacheInfo();
        return false;
    }
    // Synced before reset, which lets go of the cache files: until the rename is durable they are
    // still needed to repeat the rebuild.
    syncFolder(m_path);
    reset();
    return true;
}

ZipRebuild::Name ZipCache::writtenName(const QString& name, const Entry& entry) const
{
    // A stored name keeps its bytes and flag.
    const auto stored = m_stored.find(entry.source);
    // Holds for a stored entry whose content was overwritten. A renamed entry differs from its
    // source and an added one has none, so both get a new name.
    if (name == entry.source && stored != m_stored.end())
        return {stored->second.name, stored->second.utf8};
    return ZipRebuild::newName(name);
}

bool ZipCache::writeZip(ZipRebuild& zip)
{
    KV::Interface* application = KV::Interface::instance();
    KV::ProgressProvider* progress = application ? application->progressProvider() : nullptr;
    KV::ProgressStats* job = progress ? progress->create(translated("Rebuilding ZIP archive"), false) : nullptr;
    if (job)
        job->setMaximum(unsigned(m_entries.size()));
    unsigned step = 0;
    bool written = true;
    // Entries are not tested with isReachable, so those that callers cannot reach are carried into
    // the new zip as well. The first failure ends the loop.
    for (auto it = m_entries.begin(); written && it != m_entries.end(); ++it) {
        const Entry& entry = it->second;
        if (entry.cache) {
            written = entry.cache->open(QIODevice::ReadOnly) && zip.deflate(writtenName(it->first, entry), *entry.cache);
            entry.cache->close();
        } else {
            // An empty name tells copy that the entry was not renamed.
            written = zip.copy(m_stored.at(entry.source), it->first == entry.source ? QString() : it->first);
        }
        if (job)
            job->setValue(++step);
    }
    // Skipped after a failure. With an empty table the loop does not run and a zip without entries
    // is finished.
    written = written && zip.finish();
    if (job)
        job->setValue(unsigned(m_entries.size()));
    return written;
}

bool ZipCache::adopt(const ZipJournalRecord& record)
{
    if (!m_readable)
        return false;
    // Until the zip is rebuilt these files stay, whatever happens to this cache.
    m_dirty = true;
    m_entries.clear();
    for (auto it = record.files.cbegin(); it != record.files.cend(); ++it) {
        Entry& entry = m_entries[it.key()];
        // An added file "n.txt" was recorded without a source: it falls back to "n.txt", is not
        // found in the zip, and ends up empty again.
        entry.source = it->source.isEmpty() ? it.key() : it->source;
        if (!m_stored.count(entry.source))
            entry.source.clear();
        if (!it->temp.isEmpty()) {
            entry.cache = std::make_unique<ZipCacheFile>(it->temp);
            if (!entry.cache->exists())
                return false;
        } else if (entry.source.isEmpty()) {
            // Neither a cache file nor a stored entry is left to supply the content, so the record
            // cannot be restored in full.
            return false;
        }
    }
    return true;
}

void ZipCache::initialize()
{
    ZipRecovery::run();
}
