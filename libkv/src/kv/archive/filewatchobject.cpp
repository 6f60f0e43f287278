/*
 * Reports an object's creation, destruction, loads and saves to the shared FileWatcherManager, so
 * that the watch follows the object from path to path.
 */
#include "filewatchobject.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/archive/filewatchermanager.h"

namespace KV {

namespace {

// Archives are compared by address: only the one FileSystemArchive instance counts, and a copy
// leaves the watch where it was.
bool isWatched(const Archive& archive, bool copy)
{
    return !copy && &archive == FileSystemArchive::instance();
}

} // namespace

FileWatchObject::FileWatchObject()
{
    FileWatcherManager::objectCreated();
}

FileWatchObject::~FileWatchObject()
{
    FileWatcherManager::objectDestroyed(this);
}

void FileWatchObject::pauseWatch(bool pause)
{
    m_paused = pause;
}

void FileWatchObject::fileLoaded(Archive& archive, const QString& path, bool copy)
{
    if (isWatched(archive, copy))
        FileWatcherManager::instance()->move(this, path);
}

void FileWatchObject::fileSaved(Archive& archive, const QString& path, bool copy)
{
    if (!isWatched(archive, copy))
        return;
    FileWatcherManager* manager = FileWatcherManager::instance();
    // The move comes first, so that saveStarted() names a path this object already stands for.
    manager->move(this, path);
    manager->saveStarted(this, path);
}

} // namespace KV
