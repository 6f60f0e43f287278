/*
 * Notices when a watched file changes on disk and offers to reload the objects that stand for it,
 * leaving out changes they made themselves. A notice runs from the system watcher through
 * fileChanged() and objectsToReload() to askAndReload(). A save runs beside it: saveStarted()
 * marks the object, written() stores the file's state as its stamp, and later notices are compared
 * with that stamp. Everything hangs on m_items, keyed by path. The question runs an event loop in
 * which objects, items and the manager can vanish, so they are looked up again after it.
 */
#include "filewatchermanager.h"

#include "kv/archive/filewatchobject.h"
#include "kv/core/interface.h"
#include "kv/core/names.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

namespace KV {

namespace {

// Set exactly while objectCount is above zero, apart from the moments within objectCreated() and
// objectDestroyed(). Neither variable has a lock.
FileWatcherManager* theManager = nullptr;
int objectCount = 0;

// Only an explicit Yes reloads; a dismissed question leaves the objects as they are.
bool askTheUser(const QString& title, const QString& text)
{
    return Interface::askUser(Interface::Question, title, text, Interface::Yes | Interface::No, Interface::No)
        == Interface::Yes;
}

FileWatcherManager::Question& currentQuestion()
{
    static FileWatcherManager::Question question = askTheUser;
    return question;
}

bool isWatcherEnabled()
{
    // Asked anew for each change, so switching the option works from the next change on. Without
    // an interface, watching counts as enabled.
    const Interface* interface = Interface::instance();
    return !interface || interface->option(QLatin1String(KV::Names::enableFileWatcher), QVariant()).toBool();
}

QString cleanAbsolute(const QString& path)
{
    // Makes different spellings comparable: "/d/a/../b" and "/d/b" both give "/d/b". Symbolic
    // links are not resolved.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

FileWatcherManager::Stamp FileWatcherManager::Stamp::of(const QString& path)
{
    struct stat status;
    // A file that cannot be examined gives the default stamp, with `exists` false, so two such
    // stamps are equal.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    Stamp stamp;
    stamp.exists = true;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = status.st_mtim;
    stamp.changed = status.st_ctim;
    return stamp;
}

bool FileWatcherManager::Stamp::operator==(const Stamp& other) const
{
    // Times are compared to the nanosecond. The status change time also catches a rewrite that
    // keeps the size and puts the modification time back; the inode catches a replacement by
    // rename.
    auto same = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size
        && same(modified, other.modified) && same(changed, other.changed);
}

FileWatcherManager::FileWatcherManager() = default;

FileWatcherManager::~FileWatcherManager() = default;

FileWatcherManager* FileWatcherManager::instance()
{
    return theManager;
}

FileWatcherManager::Question FileWatcherManager::setQuestion(Question question)
{
    Question previous = std::move(currentQuestion());
    currentQuestion() = question ? std::move(question) : Question(askTheUser);
    return previous;
}

void FileWatcherManager::fileWritten(const QString& path, bool replaced)
{
    if (theManager)
        theManager->written(path, replaced);
}

bool FileWatcherManager::isWatching(const QString& path) const
{
    // Compares the path as it is spelled, so callers pass the key of an item. Before the first
    // watch there is no watcher, and the answer is false.
    return m_watcher && m_watcher->files().contains(path);
}

void FileWatcherManager::objectCreated()
{
    if (objectCount++ == 0)
        theManager = new FileWatcherManager;
}

void FileWatcherManager::objectDestroyed(FileWatchObject* object)
{
    for (auto item = theManager->m_items.begin(); item != theManager->m_items.end(); ++item) {
        if (item->objects.contains(object)) {
            // This may erase the item and invalidate the iterator, so the loop has to stop here.
            // Nothing is missed, as an object is listed under one path at most.
            theManager->unregister(object, item);
            break;
        }
    }
    if (--objectCount > 0)
        return;
    // Cleared before the deletion, so that an object created from now on gets a new manager
    // instead of the dying one.
    FileWatcherManager* manager = theManager;
    theManager = nullptr;
    // The last object may go while a notification is handled (during the question).
    if (manager->m_handling > 0)
        manager->deleteLater();
    else
        delete manager;
}

void FileWatcherManager::unregister(FileWatchObject* object, QMap<QString, WatchItem>::iterator item)
{
    // The object leaves all three containers, because a pointer left in one would outlive it. The
    // item itself stays while other objects share the path.
    item->objects.removeAll(object);
    item->saving.removeAll(object);
    item->saved.remove(object);
    if (!item->objects.isEmpty())
        return;
    // The watch goes first because the key is gone once the item is erased. A folder watched in
    // place of a missing file stays until directoryChanged() finds no more use for it.
    if (isWatching(item.key()))
        m_watcher->removePath(item.key());
    m_items.erase(item);
}

void FileWatcherManager::move(FileWatchObject* object, const QString& path)
{
    // The same path without a working watch, as when its file is missing, goes all the way through
    // again. That retries the watch, and drops the object's saving mark and stamp.
    if (object->fileName() == path && isWatching(path))
        return;
    // Wherever it is listed: an object stands for one path at most.
    for (auto item = m_items.begin(); item != m_items.end(); ++item) {
        if (item->objects.contains(object)) {
            unregister(object, item);
            break;
        }
    }
    if (path.isEmpty())
        return;
    m_items[path].objects.append(object);
    watch(path);
}

void FileWatcherManager::watch(const QString& path)
{
    if (isWatching(path))
        return;
    // Made for the first path: the system's watch is costly to open and to close, and
    // objects that no one watches (a search's temporary files) come and go in numbers.
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatcherManager::fileChanged);
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FileWatcherManager::directoryChanged);
    }
    // The watcher cannot take a path that does not exist. For a missing "/a/b.txt" it gets "/a",
    // and directoryChanged() switches to the file once it appears. If the folder is missing too,
    // nothing is watched until the next call.
    if (QFileInfo::exists(path))
        m_watcher->addPath(path);
    else if (QFileInfo(QFileInfo(path).absolutePath()).isDir())
        m_watcher->addPath(QFileInfo(path).absolutePath()); // until the file is there
}

void FileWatcherManager::directoryChanged(const QString& folder)
{
    // Collected first and handled after the loop, since fileChanged() may ask the user, and
    // m_items can change meanwhile under a running iterator.
    QStringList returned;
    bool stillMissing = false;
    for (auto item = m_items.cbegin(); item != m_items.cend(); ++item) {
        if (isWatching(item.key()) || QFileInfo(item.key()).absolutePath() != folder)
            continue;
        if (QFileInfo::exists(item.key()))
            returned << item.key();
        else
            stillMissing = true;
    }
    // One folder watch serves all its missing files: if "a" came back but "b" is still missing, it
    // stays.
    if (!stillMissing)
        m_watcher->removePath(folder);
    QPointer<FileWatcherManager> alive(this);
    for (const QString& path : qAsConst(returned)) {
        // The question for an earlier file may have ended the manager.
        if (!alive)
            return;
        watch(path);
        fileChanged(path);
    }
}

void FileWatcherManager::saveStarted(FileWatchObject* object, const QString& path)
{
    const auto item = m_items.find(path);
    if (item == m_items.end())
        return;
    if (!item->saving.contains(object))
        item->saving.append(object);
    // The stamp of the previous save no longer counts. If this save fails, none replaces it, and
    // the next change is treated as someone else's.
    item->saved.remove(object);
}

void FileWatcherManager::written(const QString& path, bool replaced)
{
    auto item = m_items.find(path);
    if (item == m_items.end()) {
        // The saver may spell the path differently from the key, so a failed direct lookup falls
        // back to comparing cleaned absolute paths one by one.
        const QString wanted = cleanAbsolute(path);
        for (item = m_items.begin(); item != m_items.end(); ++item)
            if (cleanAbsolute(item.key()) == wanted)
                break;
        if (item == m_items.end())
            return;
    }
    // Taken after the new file is in place, so the watcher's notice for this save, handled later,
    // finds the same state.
    const Stamp stamp = Stamp::of(path);
    if (replaced)
        for (FileWatchObject* object : qAsConst(item->saving))
            item->saved.insert(object, stamp);
    // Ends the save for all objects marked on this path, whether or not the file was replaced.
    item->saving.clear();
    // A file saved under a new name exists only now.
    watch(item.key());
}

bool FileWatcherManager::isOwnChange(WatchItem& item, FileWatchObject* object, const Stamp& now)
{
    const auto saved = item.saved.find(object);
    if (saved == item.saved.end())
        return false;
    // The stamp is kept on a match, because one save can cause several notices.
    if (*saved == now)
        return true;
    // Someone else has changed the file since. With the stamp gone, later changes count as foreign
    // too, until the object saves again.
    item.saved.erase(saved);
    return false;
}

QList<FileWatchObject*> FileWatcherManager::objectsToReload(WatchItem& item, const QString& path)
{
    // One stamp for the whole round, so that all objects are judged by the same state of the file.
    const Stamp now = Stamp::of(path);
    QList<FileWatchObject*> objects;
    for (FileWatchObject* object : qAsConst(item.objects)) {
        if (object->m_paused) {
            // A pause covers a single change: it is used up here, and the next one counts again.
            object->m_paused = 0;
            continue;
        }
        // While its own save is under way the change is the object's, and its save wins.
        if (!item.saving.contains(object) && !isOwnChange(item, object, now))
            objects.append(object);
    }
    return objects;
}

void FileWatcherManager::fileChanged(const QString& path)
{
    qDebug() << "File modified:" << path;
    auto item = m_items.find(path);
    if (item == m_items.end())
        return;

    QPointer<FileWatcherManager> alive(this);
    // While this is above zero, objectDestroyed() postpones deleting the manager, whose method is
    // still running.
    ++m_handling;
    // A vanished file is no reason to reload; the watch() below then turns to its folder. While a
    // question for the path is open, further changes do not open a second one.
    if (QFileInfo::exists(path) && isWatcherEnabled() && !item->busy) {
        const QList<FileWatchObject*> objects = objectsToReload(*item, path);
        if (!objects.isEmpty())
            askAndReload(path, objects);
    }
    // Checked before any member is touched, m_handling included.
    if (!alive)
        return;
    --m_handling;
    // File systems drop a path whose file was replaced or removed.
    if (m_items.contains(path))
        watch(path);
}

void FileWatcherManager::askAndReload(const QString& path, const QList<FileWatchObject*>& objects)
{
    QPointer<FileWatcherManager> alive(this);
    // Set before asking, since further notices can arrive in the question's event loop.
    m_items[path].busy = true;
    const bool reload = currentQuestion()(
        tr("File modified"),
        tr("The file '%1' has been modified. Do you want to reload all other instances of this file now?").arg(path));
    // The question runs an event loop: objects, the item and even the manager may be gone.
    for (FileWatchObject* object : objects) {
        // Tested on each turn, because a reload can also run code that ends the manager.
        if (!reload || !alive)
            break;
        // The pointer is only compared, not followed, until the item confirms that the object
        // still lives and still stands for this path.
        const auto item = m_items.constFind(path);
        if (item != m_items.cend() && item->objects.contains(object))
            object->reload();
    }
    if (!alive)
        return;
    const auto item = m_items.find(path);
    if (item != m_items.end())
        item->busy = false;
}

} // namespace KV
