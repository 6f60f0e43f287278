/*
 * Carries the archive operations out on the plain file system, mostly as thin calls to Qt's file
 * classes. Writing is the exception: openFile() hands out a File, and closeFile() or discardFile()
 * ends its safe save, tells FileWatcherManager how it went and deletes the device. writeWhole()
 * runs that whole sequence for one file. The single instance and the current question are the
 * shared state, both made on first use.
 */
#include "filesystemarchive.h"

#include "kv/archive/file.h"
#include "kv/archive/filewatchermanager.h"
#include "kv/core/interface.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace KV {

namespace {

// Anything but an explicit No (a dismissed question among them) means yes. With no
// interface nobody can clear the way, so trying again would never end: that means no.
bool askTheUser(const QString& title, const QString& text)
{
    // The question is put even when there is no interface; its answer is then dropped.
    const bool someoneAnswers = Interface::instance() != nullptr;
    return Interface::askUser(Interface::Question, title, text, Interface::Yes | Interface::No,
                              Interface::NoButton)
            != Interface::No
        && someoneAnswers;
}

FileSystemArchive::Question& currentQuestion()
{
    static FileSystemArchive::Question question = askTheUser;
    return question;
}

} // namespace

FileSystemArchive::FileSystemArchive() = default;

FileSystemArchive* FileSystemArchive::instance()
{
    // A pointer that is never deleted, so no destructor runs at exit while other static objects
    // may still use the archive.
    static FileSystemArchive* const archive = new FileSystemArchive;
    return archive;
}

bool FileSystemArchive::writeWhole(const QString& file, const std::function<bool(QIODevice*)>& write,
                                   QString* reason)
{
    // Returns false so that a caller can report and fail in one expression. The text is fixed
    // because in both uses the device, and its error text with it, is already gone.
    const auto fail = [reason](const char* text) {
        if (reason)
            *reason = QCoreApplication::translate("FileSystemArchive", text);
        return false;
    };
    FileSystemArchive* files = instance();
    QIODevice* device = files->openFile(file, QIODevice::WriteOnly);
    if (!device)
        return fail(QT_TRANSLATE_NOOP("FileSystemArchive", "it could not be opened for writing"));
    // Flushing here, before closeFile(), meets a full disk while the device still exists to name
    // the reason. When `write` fails, the flush is skipped.
    if (!write(device) || !flushWritten(device)) {
        if (reason)
            *reason = device->errorString();
        files->discardFile(device);
        return false;
    }
    // closeFile() disposes of the device on failure too, so no discardFile() may follow.
    return files->closeFile(device) || fail(QT_TRANSLATE_NOOP("FileSystemArchive", "the new file could not take the old one's place"));
}

FileSystemArchive::Question FileSystemArchive::setQuestion(Question question)
{
    // The moved-from function has no defined content, so the next line must assign it before
    // anyone asks.
    Question previous = std::move(currentQuestion());
    currentQuestion() = question ? std::move(question) : Question(askTheUser);
    return previous;
}

bool FileSystemArchive::ask(const QString& title, const QString& text)
{
    return currentQuestion()(title, text);
}

QString FileSystemArchive::name() const
{
    return {};
}

QString FileSystemArchive::path() const
{
    return {};
}

QString FileSystemArchive::absoluteFilePath(const QString& file) const
{
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

QString FileSystemArchive::absoluteFileName(const QString& file) const
{
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

QStringList FileSystemArchive::entries(const QString& dir, QStringList nameFilters,
                                       QDir::Filters filters, QDir::SortFlags sort) const
{
    return QDir(dir).entryList(nameFilters, filters | QDir::NoSymLinks | QDir::NoDotAndDotDot, sort);
}

QIODevice* FileSystemArchive::openFile(const QString& file, QIODevice::OpenMode mode)
{
    // ReadWrite contains the WriteOnly bit, so it comes this way too. mkpath() also succeeds when
    // the folder is already there.
    if (mode & QIODevice::WriteOnly) {
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return nullptr;
    } else if (!QFile::exists(file)) {
        return nullptr;
    }
    auto* device = new File(file);
    // A failed open has already abandoned its safe save, so the destructor finds nothing to
    // commit.
    if (!device->open(mode)) {
        delete device;
        return nullptr;
    }
    return device;
}

bool FileSystemArchive::closeFile(QIODevice* device)
{
    if (!device)
        return false;
    auto* file = qobject_cast<File*>(device);
    // Read before commit(), which closes the device and with that clears its mode.
    const bool writing = device->openMode() & QIODevice::WriteOnly;
    const bool committed = file ? file->commit() : true;
    // Watchers take the file as it is now for the saver's own change.
    if (file && writing)
        FileWatcherManager::fileWritten(file->fileName(), committed);
    delete device;
    return committed;
}

void FileSystemArchive::discardFile(QIODevice* device)
{
    if (auto* file = qobject_cast<File*>(device)) {
        const bool writing = file->openMode() & QIODevice::WriteOnly;
        // Must come before the delete: the destructor of File commits a safe save that is still
        // running.
        file->discard();
        if (writing)
            FileWatcherManager::fileWritten(file->fileName(), false);
    }
    delete device;
}

bool FileSystemArchive::removeFile(const QString& file)
{
    return QFile::remove(file);
}

bool FileSystemArchive::renameFile(const QString& from, const QString& to)
{
    // Qt's rename does not overwrite: it fails when `to` exists, unlike the replacing rename that
    // ends a safe save.
    return QFile::rename(from, to);
}

// Nothing is pending at this level; each written file is committed by its own closeFile().
void FileSystemArchive::flush()
{
}

bool FileSystemArchive::isReadOnly() const
{
    return false;
}

bool FileSystemArchive::isWritable(const QString& file) const
{
    // A missing file counts as writable without a look at its folder; openFile() gives the final
    // answer.
    const QFileInfo info(file);
    return !info.exists() || info.isWritable();
}

bool FileSystemArchive::fileExists(const QString& file) const
{
    return QFileInfo(file).isFile();
}

bool FileSystemArchive::directoryExists(const QString& dir) const
{
    return QFileInfo(dir).isDir();
}

// Empty because the instance outlives every reference, even when the count reaches zero.
void FileSystemArchive::free()
{
}

} // namespace KV
