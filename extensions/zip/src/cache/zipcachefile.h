#pragma once

#include "zipbridgeglobal.h"

#include "kv/archive/checkedfile.h"

#include <memory>

// One cached entry's content: a file of its own in the cache folder, removed with the object
// unless it is kept for the next start.
class ZipCacheFile : public KV::CheckedFile
{
    Q_OBJECT

public:
    // Adopts an existing file (one named by the journal).
    explicit ZipCacheFile(const QString& path);
    ~ZipCacheFile() override;

    // A new, empty file with a name of its own in folder, open read-write; null when it
    // cannot be made.
    static std::unique_ptr<ZipCacheFile> create(const QString& folder);

    // Leaves the file on disk when the object goes.
    void keep();
    // Flushes and syncs to disk; false when a write failed.
    bool sync();

private:
    bool m_keep = false;
};
