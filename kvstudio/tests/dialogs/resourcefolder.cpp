/*
 * Publishes itself as the global interface from construction on and sets that back to null when
 * destroyed, so the lifetimes of two instances must not overlap.
 */
#include "resourcefolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace KVSTest {

ResourceFolder::ResourceFolder()
{
    setGlobalInterface(this);
}

ResourceFolder::~ResourceFolder()
{
    setGlobalInterface(nullptr);
}

void ResourceFolder::write(const QString& relative, const QByteArray& content)
{
    const QString path = m_folder.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace KVSTest
