/*
 * Finds a project file by the end of its name, trying one spelling of the given path per separator
 * style.
 */
#include "filefromproject.h"

#include "kv/project/project.h"
#include "kv/project/projectfile.h"

#include <QFile>
#include <QString>

namespace Engine {

KV::ProjectFile* fileFromProject(KV::Project* project, const char* name, int type)
{
    if (!project || !name || !*name)
        return nullptr;
    // A mixed name such as a\b/c.def is tried as a/b/c.def and as a\b\c.def.
    const QString given = QFile::decodeName(name);
    QString slashes = given;
    slashes.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString backslashes = given;
    backslashes.replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (KV::ProjectFile* file : project->filesByType(type)) {
        const QString fileName = file->fileName();
        if (fileName.endsWith(slashes) || fileName.endsWith(backslashes))
            return file;
    }
    return nullptr;
}

} // namespace Engine
