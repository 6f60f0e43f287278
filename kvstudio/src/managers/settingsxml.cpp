/*
 * Loads and saves XML settings files and reports their errors to the user. For a save, write()
 * lets document() build the whole text in memory, then has replace() put it on disk, so a failing
 * writer never touches the existing file. Only a failed replace() brings up the message box; an
 * empty document just returns false.
 */
#include "settingsxml.h"

#include "managers/configmanager.h"
#include "shell/application.h"
#include "shell/translation.h"

#include "kv/archive/filesystemarchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVS::SettingsXml {

bool open(QFile& file, const QString& fileName)
{
    file.setFileName(ConfigManager::path() + fileName);
    if (file.exists() && file.open(QIODevice::ReadOnly))
        return true;
    // Also reached when the user's file exists but cannot be opened. The name is joined as it
    // stands, so it must bring its own leading slash.
    file.setFileName(QDir::currentPath() + QStringLiteral("/../Resources") + fileName);
    return file.open(QIODevice::ReadOnly);
}

bool write(const QString& fileName, const std::function<void(QXmlStreamWriter*)>& body)
{
    const QByteArray bytes = document(body);
    if (bytes.isEmpty())
        return false;
    const QString path = ConfigManager::path() + fileName;
    QString reason;
    if (replace(path, bytes, &reason))
        return true;
    // The settings are written as the window closes: nothing else would tell the user.
    showWriteError(path, reason, Application::mainWindow());
    return false;
}

QByteArray document(const std::function<void(QXmlStreamWriter*)>& body)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    body(&writer);
    writer.writeEndDocument();
    // After an error the buffer may hold half a document, so it is dropped and the empty result
    // marks the failure.
    return writer.hasError() ? QByteArray() : bytes;
}

bool replace(const QString& path, const QByteArray& bytes, QString* reason)
{
    // Closing writes the settings every time: an unchanged file costs no safe save (a sync).
    QFile current(path);
    // The cheap size comparison comes first, so the old content is read only when the sizes agree.
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
        return true;
    // The file may still be open from the comparison, and Windows can refuse to replace an open
    // file.
    current.close();
    if (!QFileInfo::exists(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    // QIODevice::write() returns the number of bytes taken or -1, so a short write counts as a
    // failure too.
    return KV::FileSystemArchive::writeWhole(
        path, [&bytes](QIODevice* file) { return file->write(bytes) == bytes.size(); }, reason);
}

void showError(const QXmlStreamReader& reader, QWidget* parent)
{
    const Translation::Unit* texts = Translation::Unit::instance();
    QMessageBox::critical(parent, texts->trText(0),
                          texts->trText(1)
                              .arg(reader.errorString())
                              .arg(reader.lineNumber())
                              .arg(reader.columnNumber()));
}

void showWriteError(const QString& path, const QString& reason, QWidget* parent)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
    // mistaken for a placeholder.
    QMessageBox::critical(parent, Translation::Unit::instance()->trText(0),
                          QCoreApplication::translate("SettingsXml", "Can't save the settings to '%1': %2")
                              .arg(QDir::toNativeSeparators(path), reason));
}

} // namespace KVS::SettingsXml
