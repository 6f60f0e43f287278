#pragma once

#include "kv/kvglobal.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>

#include <sys/stat.h>

#include <functional>

class QFileSystemWatcher;

namespace KV {

class FileWatchObject;

// Watches the paths of the living file-watch objects; one per process while any exists.
class KV_EXPORT FileWatcherManager : public QObject
{
    Q_OBJECT

public:
    // Asked when a watched file changed; true reloads.
    using Question = std::function<bool(const QString& title, const QString& text)>;

    // The manager, or null while no watch object exists.
    static FileWatcherManager* instance();

    // Replaces how the user is asked (Interface::askUser, No by default; a null question
    // restores it) and returns the previous way. For tests and for callers without a GUI.
    static Question setQuestion(Question question);

    // Told by the file-system archive when a write of `path` ends. When the written file took
    // its place, the objects that are saving the path take this state of the file as their
    // own; otherwise their save is over without a change.
    static void fileWritten(const QString& path, bool replaced);

    // Whether the watcher watches `path` now.
    bool isWatching(const QString& path) const;

public slots:
    void fileChanged(const QString& path);

private slots:
    // A folder of watched files that were missing changed: files that came back are watched
    // again, and their return counts as a change.
    void directoryChanged(const QString& folder);

private:
    friend class FileWatchObject;

    // Enough of a file's state to tell whether anyone changed it since it was taken.
    struct Stamp
    {
        static Stamp of(const QString& path);
        bool operator==(const Stamp& other) const;

        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        timespec modified = {};
        timespec changed = {};
    };

    struct WatchItem
    {
        QList<FileWatchObject*> objects;
        bool busy = false;
        // Objects whose own save of the path is under way.
        QList<FileWatchObject*> saving;
        // The file as each object's own last save left it.
        QHash<FileWatchObject*, Stamp> saved;
    };

    FileWatcherManager();
    ~FileWatcherManager() override;

    static void objectCreated();
    static void objectDestroyed(FileWatchObject* object);

    void move(FileWatchObject* object, const QString& path);
    void unregister(FileWatchObject* object, QMap<QString, WatchItem>::iterator item);
    void saveStarted(FileWatchObject* object, const QString& path);
    void watch(const QString& path);
    void written(const QString& path, bool replaced);
    bool isOwnChange(WatchItem& item, FileWatchObject* object, const Stamp& now);
    QList<FileWatchObject*> objectsToReload(WatchItem& item, const QString& path);
    void askAndReload(const QString& path, const QList<FileWatchObject*>& objects);

    // Null until a path is watched.
    QFileSystemWatcher* m_watcher = nullptr;
    QMap<QString, WatchItem> m_items;
    int m_handling = 0;
};

} // namespace KV
