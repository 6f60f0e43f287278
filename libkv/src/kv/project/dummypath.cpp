/*
 * Leaf node whose absolutePath() is that of its parent, without its own name, while relativePath()
 * still ends in the name.
 */
#include "dummypath.h"

#include "kv/project/directorypath.h"

namespace KV {

DummyPath::DummyPath(BasePath* parent, const QString& name) : BasePath(parent, name) {}

QString DummyPath::absolutePath() const
{
    return parentPath() ? parentPath()->absolutePath() : QString();
}

bool DummyPath::isDirectory() const { return false; }

bool DummyPath::isProject() const
{
    // A missing or non-folder parent gives false.
    const auto* folder = dynamic_cast<const DirectoryPath*>(parentPath());
    return folder && (folder->pathType() & ParentProject::ListFiles);
}

bool DummyPath::isFile() const { return false; }

} // namespace KV
