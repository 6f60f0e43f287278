/*
 * Keeps the pending changes of archives in s_zipFiles and mirrors them to an XML file. save()
 * turns the whole map into one document and replaces the file with it, so callers change the map
 * first and then save. load() goes the other way: it clears the map, then fills one record per zip
 * element. Both find the file through the settings path, and without an application interface
 * nothing is stored.
 */
#include "zipjournal.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QMap<QString, ZipJournalRecord> ZipJournal::s_zipFiles;

namespace {

const QString zipElement = QStringLiteral("zip");
const QString fileElement = QStringLiteral("file");
const QString nameAttribute = QStringLiteral("name");
const QString tempAttribute = QStringLiteral("temp");
const QString sourceAttribute = QStringLiteral("source");
const QString rebuildAttribute = QStringLiteral("rebuild");
const QString rebuiltAttribute = QStringLiteral("rebuilt");
const QString identityAttribute = QStringLiteral("identity");
const QString yes = QStringLiteral("true");

QString settingsPath()
{
    const KV::Interface* application = KV::Interface::instance();
    return application ? application->settingsPath() : QString();
}

QByteArray document()
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("cache"));
    for (auto it = ZipJournal::s_zipFiles.cbegin(); it != ZipJournal::s_zipFiles.cend(); ++it) {
        const ZipJournalRecord& record = it.value();
        // Clean records live in memory only, so an archive drops out of the journal at the first
        // save after its dirty flag is cleared.
        if (!record.dirty)
            continue;
        writer.writeStartElement(zipElement);
        writer.writeAttribute(nameAttribute, it.key());
        // The rebuilt mark and the identity mean something only together with the name of the new
        // file, so they are nested under it.
        if (!record.rebuild.isEmpty()) {
            writer.writeAttribute(rebuildAttribute, record.rebuild);
            if (record.rebuilt) {
                writer.writeAttribute(rebuiltAttribute, yes);
                writer.writeAttribute(identityAttribute, record.identity);
            }
        }
        for (auto file = record.files.cbegin(); file != record.files.cend(); ++file) {
            writer.writeStartElement(fileElement);
            writer.writeAttribute(nameAttribute, file.key());
            writer.writeAttribute(tempAttribute, file->temp);
            // A source equal to the entry's own name is left out and reads back as empty. An entry
            // "b.txt" that comes from the stored "a.txt" gets source="a.txt".
            if (!file->source.isEmpty() && file->source != file.key())
                writer.writeAttribute(sourceAttribute, file->source);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndDocument();
    return bytes;
}

// Expects the reader on the start tag of a zip element and consumes everything up to its end tag.
void readRecord(QXmlStreamReader& reader, ZipJournalRecord& record)
{
    record.dirty = true;
    // Stays false until the end tag is seen. An XML error also makes atEnd() true, so a cut-off
    // journal leaves the loop with the record still marked incomplete.
    record.complete = false;
    const QXmlStreamAttributes zip = reader.attributes();
    record.rebuild = zip.value(rebuildAttribute).toString();
    record.rebuilt = zip.value(rebuiltAttribute) == yes;
    record.identity = zip.value(identityAttribute).toString();
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == zipElement) {
            record.complete = true;
            return;
        }
        if (reader.isStartElement() && reader.name() == fileElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            ZipJournalFile& file = record.files[attributes.value(nameAttribute).toString()];
            file.temp = attributes.value(tempAttribute).toString();
            file.source = attributes.value(sourceAttribute).toString();
        }
    }
}

} // namespace

QString ZipJournal::path()
{
    // An empty path means there is no journal; save() then succeeds without writing.
    const QString settings = settingsPath();
    return settings.isEmpty() ? settings : settings + QStringLiteral("/zipbridge.cache.xml");
}

QString ZipJournal::cacheFolder()
{
    // Not the system's temporary folder: that may be emptied at reboot, taking the changes
    // the journal promises to keep.
    const QString settings = settingsPath();
    return settings.isEmpty() ? QDir::tempPath() + QStringLiteral("/zipbridge.cache")
                              : settings + QStringLiteral("/zipbridge.cache");
}

// Different spellings of one archive must give one key, or its changes would be split over several
// records.
QString ZipJournal::key(const QString& zipPath)
{
    const QFileInfo file(zipPath);
    const QString canonical = file.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // canonicalFilePath() is empty for a file that does not exist, so the folder is resolved
    // instead. With /link pointing to /data, a new /link/a.zip gets the key /data/a.zip. If the
    // folder is missing too, the path is only cleaned up as text.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(file.absoluteFilePath())
                            : folder + QLatin1Char('/') + file.fileName();
}

bool ZipJournal::save()
{
    const QString file = path();
    if (file.isEmpty())
        return true;
    QDir().mkpath(QFileInfo(file).absolutePath());
    KV::FileSystemArchive* archive = KV::FileSystemArchive::instance();
    QIODevice* device = archive->openFile(file, QIODevice::WriteOnly);
    if (!device)
        return false;
    const QByteArray bytes = document();
    if (device->write(bytes) != bytes.size()) {
        // A short write is discarded instead of closed, so that a truncated document does not
        // become the journal.
        archive->discardFile(device);
        return false;
    }
    // The new content counts as saved only when closing succeeds, so its result is the result of
    // the save.
    return archive->closeFile(device);
}

bool ZipJournal::load(QString* error)
{
    s_zipFiles.clear();
    QFile file(path());
    // A journal that cannot be opened counts as no pending changes: the map stays empty and no
    // error is reported.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == zipElement) {
            const QString name = reader.attributes().value(nameAttribute).toString();
            // The record enters the map before it is read, which is how an interrupted one is
            // still there for the caller, with the files read so far.
            readRecord(reader, s_zipFiles[name]);
        }
    }
    if (!reader.hasError())
        return true;
    *error = QCoreApplication::translate("ZipCache", "XML error '%1' at line, %2, column %3")
                 .arg(reader.errorString())
                 .arg(reader.lineNumber())
                 .arg(reader.columnNumber());
    return false;
}
