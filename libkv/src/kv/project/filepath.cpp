/*
 * Leaf node whose file type is fixed at construction and decides whether it answers as the project
 * itself.
 */
#include "filepath.h"

namespace KV {

FilePath::FilePath(BasePath* parent, const QString& name, int fileType)
    : BasePath(parent, name), m_fileType(fileType)
{
}

bool FilePath::isDirectory() const { return false; }
bool FilePath::isProject() const { return m_fileType == 0; }
bool FilePath::isFile() const { return true; }
int FilePath::fileType() const { return m_fileType; }

} // namespace KV
