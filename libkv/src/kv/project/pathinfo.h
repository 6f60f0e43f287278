#pragma once

#include "kv/kvglobal.h"
#include "kv/project/parentproject.h"

#include <QStringList>

namespace KV {

// The description of one node of the project tree.
struct KV_EXPORT PathInfo
{
    enum Kind : qint32 { Directory = 0, PlainFile = 1, ProjectFileNode = 2 };

    PathInfo() = default;
    // A directory description.
    PathInfo(const QString& name, ParentProject::PathType pathType, QStringList filters);
    // A file description (PlainFile or ProjectFileNode).
    static PathInfo file(Kind kind, const QString& name, qint32 fileType = -1);

    qint32 kind = Directory;
    QString name;
    qint32 fileType = -1;                    // for ProjectFileNode
    ParentProject::PathType pathType = 0;    // for Directory
    QStringList filters;                     // for Directory
};

} // namespace KV
