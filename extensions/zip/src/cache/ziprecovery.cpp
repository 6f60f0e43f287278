#include "ziprecovery.h"

#include "cache/zipcache.h"
#include "cache/zipjournal.h"
#include "cache/zipmessages.h"
#include "cache/ziprebuild.h"

#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

QString translated(const char* text)
{
    return QCoreApplication::translate("ZipCache", text);
}

void removeCacheFiles(const ZipJournalRecord& record)
{
    for (const ZipJournalFile& file : record.files)
        if (!file.temp.isEmpty())
            QFile::remove(file.temp);
}

} // namespace

bool ZipRecovery::finishRebuild(const QString& zip, ZipJournalRecord& record)
{
    const bool waiting = QFile::exists(record.rebuild);
    // Complete but never named (an unnamed file is gone with the process that wrote it) is
    // told from complete and in place by the identity.
    const bool inPlace = record.rebuilt && !waiting
        && (record.identity.isEmpty() || ZipRebuild::identity(zip) == record.identity);
    if (!record.rebuilt || (!waiting && !inPlace)) {
        // A partial new zip, or one that never took the old one's place: the old one is still
        // in place and the changes are still to rebuild.
        if (waiting)
            QFile::remove(record.rebuild);
        record.rebuild.clear();
        record.rebuilt = false;
        record.identity.clear();
        return false;
    }
    if (waiting && std::rename(QFile::encodeName(record.rebuild).constData(), QFile::encodeName(zip).constData()) != 0)
        return false;
    removeCacheFiles(record);
    return true;
}

void ZipRecovery::removeStrayFiles()
{
    // Files that no record names: a write never closed, a discarded one, or the old content
    // of an entry after its replacement was committed.
    QSet<QString> named;
    for (const ZipJournalRecord& record : ZipJournal::s_zipFiles)
        for (const ZipJournalFile& file : record.files)
            if (!file.temp.isEmpty())
                named.insert(QFileInfo(file.temp).canonicalFilePath());
    const QDir folder(ZipJournal::cacheFolder());
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files))
        if (!named.contains(file.canonicalFilePath()))
            QFile::remove(file.filePath());
}

void ZipRecovery::run()
{
    if (!KV::Interface::instance())
        return;
    QString error;
    const bool readWhole = ZipJournal::load(&error);
    // What a damaged journal names beyond the error is unknown: a copy of it stays, and
    // while it does, no cache file is taken for a stray one.
    const QString damaged = ZipJournal::path() + QStringLiteral(".damaged");
    if (!readWhole) {
        QFile::remove(damaged);
        QFile::copy(ZipJournal::path(), damaged);
        ZipMessages::critical(translated("Error!"), error);
    }

    std::vector<std::unique_ptr<ZipCache>> restored;
    QStringList failed;
    const QStringList zips = ZipJournal::s_zipFiles.keys();
    for (const QString& zip : zips) {
        ZipJournalRecord& record = ZipJournal::s_zipFiles[zip];
        if (!record.rebuild.isEmpty() && finishRebuild(zip, record)) {
            ZipJournal::s_zipFiles.remove(zip);
            continue;
        }
        if (!record.complete || !record.rebuild.isEmpty()) {
            failed.append(zip);
            continue;
        }
        // A cache that cannot take the record over leaves it, and its files, as they are.
        auto cache = std::unique_ptr<ZipCache>(new ZipCache(zip, record));
        if (cache->adopt(record))
            restored.push_back(std::move(cache));
        else
            failed.append(zip);
    }
    if (!ZipJournal::save())
        ZipMessages::critical(translated("Error!"), translated("Can't open zip cache database!"));
    if (!QFile::exists(damaged))
        removeStrayFiles();

    if (!failed.isEmpty())
        ZipMessages::critical(translated("Lost cache!"),
                              translated("Can't restore the lost zip cache(s) of archive(s):\n%1\n"
                                         "They are kept for the next start.")
                                  .arg(failed.join(QLatin1Char('\n'))));
    if (restored.empty())
        return;
    QString text = translated("Found %1 lost zip cache(s) of archive(s):\n").arg(restored.size());
    for (const auto& cache : restored)
        text += cache->m_path + QLatin1Char('\n');
    text += translated("Do you want to rebuild the archives with all unsaved changes in cache?");
    if (!ZipMessages::question(translated("Lost cache!"), text))
        return;
    int rebuilt = 0;
    for (const auto& cache : restored)
        rebuilt += cache->flush() ? 1 : 0;
    ZipMessages::information(translated("Archive rebuild!"),
                             translated("%1 archive(s) rebuilt successfully!").arg(rebuilt));
}
