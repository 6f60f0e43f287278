#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QFile;
class QWidget;
class QXmlStreamReader;
class QXmlStreamWriter;

// The program's own XML files in the settings folder (shortcuts, history).
namespace KVS::SettingsXml {

// Opens the settings folder's `fileName` ("/shortcuts.xml") for reading, else the copy in
// the current folder's "../Resources"; false when neither opens.
bool open(QFile& file, const QString& fileName);
// Writes the settings folder's `fileName` auto-formatted after an XML declaration, as
// replace() does; a failed write is shown in the "Error!" box of showWriteError().
bool write(const QString& fileName, const std::function<void(QXmlStreamWriter*)>& body);
// The XML document `body` writes, auto-formatted after an XML declaration; empty when the
// writer failed.
QByteArray document(const std::function<void(QXmlStreamWriter*)>& body);
// Puts `bytes` in the file at `path`, its folder created when missing: the old file is
// replaced only by a complete new one, and a file that holds them already is left alone.
// When it fails, `reason` (when given) says why.
bool replace(const QString& path, const QByteArray& bytes, QString* reason = nullptr);
// The "Error!" box with the reader's error, line and column.
void showError(const QXmlStreamReader& reader, QWidget* parent);
// The "Error!" box that says the settings file `path` could not be written, and why.
void showWriteError(const QString& path, const QString& reason, QWidget* parent);

} // namespace KVS::SettingsXml
