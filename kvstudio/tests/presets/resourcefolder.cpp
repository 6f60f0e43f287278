/*
 * Writes test files below the resource folder and removes them, newest first, when the object
 * goes.
 */
#include "resourcefolder.h"

#include "shell/application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

ResourceFolder::~ResourceFolder()
{
    for (auto it = m_written.crbegin(); it != m_written.crend(); ++it)
        QFile::remove(*it);
    // Folders the tests made go with their last file.
    const QDir root(path());
    // Runs after the files are gone, since rmpath() takes away empty folders only; it climbs from
    // the file's folder and spares folders that still hold something.
    for (const QString& file : qAsConst(m_written))
        root.rmpath(root.relativeFilePath(QFileInfo(file).absolutePath()));
}

QString ResourceFolder::path()
{
    return Application::resourceFolder();
}

void ResourceFolder::write(const QString& relative, const QByteArray& content)
{
    const QString file = path() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(content);
    m_written << file;
}
