#pragma once

#include "kv/kvglobal.h"

#include <QString>

namespace KV {

class Archive;

// Base of the objects that hold the content of a file on disk. They report each load and
// save; when another program changes the file, the user is asked once whether to reload, and
// every object open on that path reloads on Yes. Only files of the file-system archive are
// watched.
class KV_EXPORT FileWatchObject
{
public:
    FileWatchObject();
    virtual ~FileWatchObject();

    // The path the object currently stands for.
    virtual QString fileName() const = 0;
    // Reads the file again from disk.
    virtual void reload() = 0;
    // Skips (or stops skipping) the next change notification of this object's path.
    virtual void pauseWatch(bool pause);

    // Call before reading `path` (fileName() still gives the previous path): the watch moves
    // to `path`. Nothing happens for a copy or for another archive than the file system.
    void fileLoaded(Archive& archive, const QString& path, bool copy);
    // Call after opening `path` for writing and before writing: the watch moves to `path`,
    // and the change that this save makes is not reported to this object. A change by
    // another program after the save still is.
    void fileSaved(Archive& archive, const QString& path, bool copy);

private:
    friend class FileWatcherManager;

    int m_paused = 0;
};

} // namespace KV
