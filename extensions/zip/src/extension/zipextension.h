#pragma once

#include "zipbridgeglobal.h"

#include "kv/extension/archiveextension.h"

// The archive extension "ZIP": opens zip files as archives.
class ZipExtension : public KV::ArchiveExtension
{
public:
    void release() override;
    const char* extension() const override;
    const char* extensionName() const override;
    // A new archive with one reference, which the caller releases.
    KV::Archive* archive(const QString& path, bool readOnly) const override;
};
