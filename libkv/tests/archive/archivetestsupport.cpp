/*
 * Writes test files and lists folders with plain Qt calls, bypassing the archive under test;
 * hidden names are listed too, so leftover temporary files show.
 */
#include "archivetestsupport.h"

#include <QDir>
#include <QFile>

namespace ArchiveTest {

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QStringList namesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace ArchiveTest
