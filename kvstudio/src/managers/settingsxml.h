#pragma once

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
// Writes the settings folder's `fileName` auto-formatted after an XML declaration, the
// folder created when missing; the old file is replaced only by a complete new one.
bool write(const QString& fileName, const std::function<void(QXmlStreamWriter*)>& body);
// The "Error!" box with the reader's error, line and column.
void showError(const QXmlStreamReader& reader, QWidget* parent);

} // namespace KVS::SettingsXml
