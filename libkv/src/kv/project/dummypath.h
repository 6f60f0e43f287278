#pragma once

#include "kv/project/basepath.h"

namespace KV {

// A plain file found by a folder listing.
class KV_EXPORT DummyPath : public BasePath
{
public:
    DummyPath(BasePath* parent, const QString& name);

    QString absolutePath() const override;
    bool isDirectory() const override;
    bool isProject() const override;
    bool isFile() const override;
};

} // namespace KV
