#pragma once

#include "kv/extension/ioextension.h"

class QString;

namespace KV {

class Archive;

// A container format usable wherever an archive is accepted (projects, backups).
class KV_EXPORT ArchiveExtension : public IOExtension
{
public:
    ~ArchiveExtension() override;

    Type type() const override { return TypeArchive; }

    // A new archive over the container file at path, read-only when asked; null on failure.
    // The caller owns one reference and releases it.
    virtual Archive* archive(const QString& path, bool readOnly) const = 0;
};

} // namespace KV
