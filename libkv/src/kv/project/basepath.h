#pragma once

#include "kv/models/itemmodelinfo.h"
#include "kv/project/parentproject.h"
#include "kv/project/pathinfo.h"

class QFileSystemWatcher;

namespace KV {

// The implementation base of the project tree's nodes. A node owns its children.
class KV_EXPORT BasePath : public ParentProject::Path
{
public:
    BasePath(BasePath* parent, const QString& name);
    // Deletes the children, last first.
    ~BasePath() override;

    QString absolutePath() const override;
    QString pathName() const override;
    int fileType() const override;
    virtual Archive* archive() const;
    // Reconciles node's children with wanted; the root does it with model notifications.
    virtual void updateNode(BasePath* node, const QList<ItemModelInfo<PathInfo>>& wanted);
    virtual QFileSystemWatcher* watcher();
    // Tells the root that node is going away (the root drops references to it).
    virtual void nodeDestroyed(BasePath* node);

    BasePath* parentPath() const;
    QList<BasePath*>& children();
    const QList<BasePath*>& children() const;
    // The child of that exact name, or null.
    BasePath* child(const QString& name) const;
    int row() const;
    // The path below the root: parent's + name, "/" appended for a directory; empty for
    // the root.
    QString relativePath() const;

protected:
    void setPathName(const QString& name);

private:
    QList<BasePath*> m_children;
    BasePath* m_parent;
    QString m_name;
};

template<> KV_EXPORT bool ItemNodeIsEqual<BasePath, PathInfo>(const BasePath* node, const PathInfo& info);
template<> KV_EXPORT BasePath* ItemNodeData<BasePath, PathInfo>(const PathInfo& info, BasePath* parent);
template<> KV_EXPORT QList<BasePath*>& ItemNodeChilds<BasePath>(BasePath* node);

} // namespace KV
