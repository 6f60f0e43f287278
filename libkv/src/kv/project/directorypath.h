#pragma once

#include "kv/project/basepath.h"

namespace KV {

// A folder node. With a non-zero path type it lists its sub-folders and/or matching files
// from its archive, and is watched while it lives when that archive is the file system.
class KV_EXPORT DirectoryPath : public BasePath
{
public:
    // Lists itself at once (before the caller links it to parent).
    DirectoryPath(BasePath* parent, const QString& name, ParentProject::PathType type,
                  const QStringList& filters);
    ~DirectoryPath() override;

    bool isDirectory() const override;
    bool isProject() const override;
    bool isFile() const override;

    ParentProject::PathType pathType() const;
    const QStringList& filters() const;
    // Lists the folder again and reconciles the children.
    void update();

protected:
    // For the root: lists nothing and watches nothing.
    explicit DirectoryPath(const QString& rootPath);

private:
    bool isWatched() const;

    ParentProject::PathType m_type;
    QStringList m_filters;
};

} // namespace KV
