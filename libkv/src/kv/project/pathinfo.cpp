/*
 * Builds tree-node descriptions for folders and files; fields that the chosen kind does not use
 * keep their defaults from the header.
 */
#include "pathinfo.h"

namespace KV {

PathInfo::PathInfo(const QString& nodeName, ParentProject::PathType type, QStringList nameFilters)
    : kind(Directory), name(nodeName), pathType(type), filters(std::move(nameFilters))
{
}

PathInfo PathInfo::file(Kind kind, const QString& name, qint32 fileType)
{
    PathInfo info;
    info.kind = kind;
    info.name = name;
    info.fileType = fileType;
    return info;
}

} // namespace KV
