#pragma once

#include "kv/project/basepath.h"

namespace KV {

// A member file of an opened project; file type 0 marks the project's main file.
class KV_EXPORT FilePath : public BasePath
{
public:
    FilePath(BasePath* parent, const QString& name, int fileType);

    bool isDirectory() const override;
    bool isProject() const override;
    bool isFile() const override;
    int fileType() const override;

private:
    int m_fileType;
};

} // namespace KV
