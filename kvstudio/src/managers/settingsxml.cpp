#include "settingsxml.h"

#include "managers/configmanager.h"
#include "shell/translation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace KVS::SettingsXml {

bool open(QFile& file, const QString& fileName)
{
    file.setFileName(ConfigManager::path() + fileName);
    if (file.exists() && file.open(QIODevice::ReadOnly))
        return true;
    file.setFileName(QDir::currentPath() + QStringLiteral("/../Resources") + fileName);
    return file.open(QIODevice::ReadOnly);
}

bool write(const QString& fileName, const std::function<void(QXmlStreamWriter*)>& body)
{
    const QString path = ConfigManager::path() + fileName;
    if (!QFileInfo::exists(path))
        QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    body(&writer);
    writer.writeEndDocument();
    return !writer.hasError() && file.commit();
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

} // namespace KVS::SettingsXml
