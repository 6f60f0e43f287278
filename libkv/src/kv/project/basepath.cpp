/*
 * Implements the tree structure shared by the project nodes: names, paths, children and their
 * destruction. Requests that need the root, such as the archive, the watcher, child updates and
 * destruction notices, climb from parent to parent until a class overrides them; with no override
 * they end in null or do nothing. The template specialisations at the end let the generic item
 * model code compare, create and list these nodes.
 */
#include "basepath.h"

#include "kv/project/directorypath.h"
#include "kv/project/dummypath.h"
#include "kv/project/filepath.h"

namespace KV {

ParentProject::Path::~Path() = default;

BasePath::BasePath(BasePath* parent, const QString& name) : m_parent(parent), m_name(name) {}

// The notice goes up while the children still exist. A node does not take itself out of its
// parent's list, so code that deletes a single node must remove it there first, as the loop does
// with takeLast().
BasePath::~BasePath()
{
    if (m_parent)
        m_parent->nodeDestroyed(this);
    while (!m_children.isEmpty())
        delete m_children.takeLast();
}

// A root named "/work" gives "/work/", a folder "src" in it "/work/src/", and a FilePath "a.c" in
// that "/work/src/a.c". The slash comes from the directory, so names carry none.
QString BasePath::absolutePath() const
{
    QString path = m_parent ? m_parent->absolutePath() : QString();
    path += m_name;
    if (isDirectory())
        path += QLatin1Char('/');
    return path;
}

QString BasePath::pathName() const { return m_name; }
void BasePath::setPathName(const QString& name) { m_name = name; }
int BasePath::fileType() const { return isProject() ? 0 : -1; }
Archive* BasePath::archive() const { return m_parent ? m_parent->archive() : nullptr; }

void BasePath::updateNode(BasePath* node, const QList<ItemModelInfo<PathInfo>>& wanted)
{
    if (m_parent)
        m_parent->updateNode(node, wanted);
}

QFileSystemWatcher* BasePath::watcher() { return m_parent ? m_parent->watcher() : nullptr; }

void BasePath::nodeDestroyed(BasePath* node)
{
    if (m_parent)
        m_parent->nodeDestroyed(node);
}

BasePath* BasePath::parentPath() const { return m_parent; }
QList<BasePath*>& BasePath::children() { return m_children; }
const QList<BasePath*>& BasePath::children() const { return m_children; }

BasePath* BasePath::child(const QString& name) const
{
    for (BasePath* node : m_children)
        if (node->m_name == name)
            return node;
    return nullptr;
}

// Gives -1 for a node that has a parent but is not yet in its child list, as during construction.
int BasePath::row() const { return m_parent ? m_parent->m_children.indexOf(const_cast<BasePath*>(this)) : 0; }

QString BasePath::relativePath() const
{
    if (!m_parent)
        return QString();
    QString path = m_parent->relativePath() + m_name;
    if (isDirectory())
        path += QLatin1Char('/');
    return path;
}

namespace {
qint32 kindOf(const BasePath* node)
{
    if (node->isDirectory())
        return PathInfo::Directory;
    return dynamic_cast<const FilePath*>(node) ? PathInfo::ProjectFileNode : PathInfo::PlainFile;
}
} // namespace

// Only kind and name count: an entry whose file type or filters differ still matches the existing
// node.
template<>
bool ItemNodeIsEqual<BasePath, PathInfo>(const BasePath* node, const PathInfo& info)
{
    return kindOf(node) == info.kind && node->pathName() == info.name;
}

// The new node knows its parent, but the parent's child list is left to the caller.
template<>
BasePath* ItemNodeData<BasePath, PathInfo>(const PathInfo& info, BasePath* parent)
{
    switch (info.kind) {
    case PathInfo::ProjectFileNode:
        return new FilePath(parent, info.name, info.fileType);
    case PathInfo::Directory:
        return new DirectoryPath(parent, info.name, info.pathType, info.filters);
    default:
        return new DummyPath(parent, info.name);
    }
}

template<>
QList<BasePath*>& ItemNodeChilds<BasePath>(BasePath* node)
{
    return node->children();
}

} // namespace KV
