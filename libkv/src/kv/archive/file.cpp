#include "file.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace KV {

namespace {

constexpr unsigned long retryInterval = 200;
constexpr int failuresPerQuestion = 10;

const char* const renameTitle = QT_TRANSLATE_NOOP("File", "File rename error!");
const char* const renameText = QT_TRANSLATE_NOOP(
    "File",
    "Can't rename temporary file to '%1'. Do you want to try again?\nObs.: You can rename it "
    "manually. Seems that something is preventing the file to be renamed.");
const char* const removeTitle = QT_TRANSLATE_NOOP("File", "File remove error!");
const char* const removeText = QT_TRANSLATE_NOOP(
    "File",
    "Can't remove temporary file to '%1'. Do you want to try again?\nObs.: You can remove it "
    "manually. Seems that something is preventing the file to be removed.");

QString translated(const char* text)
{
    return QCoreApplication::translate("File", text);
}

// Runs `operation` until it succeeds, waiting between attempts; after every tenth failure in
// a row the user decides whether to go on. False when the user gave up.
bool retry(const std::function<bool()>& operation, const char* title, const char* text,
           const QString& path)
{
    for (int failures = 1;; ++failures) {
        if (operation())
            return true;
        QThread::msleep(retryInterval);
        if (failures % failuresPerQuestion == 0
            && !FileSystemArchive::ask(translated(title), translated(text).arg(path)))
            return false;
    }
}

QString temporaryName(const QString& target)
{
    QString name;
    do
        name = target + randomString(6);
    while (QFile::exists(name));
    return name;
}

// Replaces `target` by `source` in one step: at every moment the target name holds either
// the old or the new content.
bool replaceFile(const QString& source, const QString& target)
{
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

// An unnamed file in the folder of `target`, for its new content, created with `permissions`
// (less the umask); -1 where the file system has none or a finished one could not be given a
// name (no /proc).
int openUnnamed(const QString& target, mode_t permissions)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    return ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, permissions);
}

// Gives the unnamed file `fd` the name `name`.
bool nameUnnamed(int fd, const QString& name)
{
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, link.constData(), AT_FDCWD, QFile::encodeName(name).constData(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

File::File(const QString& path)
    : CheckedFile(path)
    , m_target(path)
{
}

File::~File()
{
    if (isSafeSave())
        commit();
}

bool File::isSafeSave() const
{
    return !m_temporary.isEmpty();
}

bool File::open(OpenMode mode)
{
    const bool exists = m_target.exists();
    // Reading, and the opens the flags refuse, as the plain file has them.
    if (!(mode & WriteOnly) || ((mode & NewOnly) && exists) || ((mode & ExistingOnly) && !exists))
        return QFile::open(mode);
    return openSafeSave(mode, exists);
}

bool File::openSafeSave(OpenMode mode, bool replacing)
{
    const QString target = m_target.fileName();
    // The name the new content takes when it is complete. Where the file system allows, it is
    // written without a name until then, so that a save cut short (a crash, a kill) leaves
    // nothing beside the target.
    m_temporary = temporaryName(target);
    const int unnamed = openUnnamed(target, replacing ? 0600 : 0666);
    m_unnamed = unnamed >= 0;
    // Reading and appending both work on the old content, so the temporary file starts as a
    // copy of it; a copy that fails is a failed open, never an empty device.
    const bool keepContent = replacing && (mode & (ReadOnly | Append));
    bool opened = false;
    if (m_unnamed) {
        opened = QFile::open(unnamed, mode, AutoCloseHandle);
        if (!opened)
            ::close(unnamed);
    } else {
        setFileName(m_temporary);
        opened = (!keepContent || QFile::copy(target, m_temporary)) && QFile::open(mode);
    }
    if (replacing) {
        opened = opened && m_target.open(ReadWrite);
        if (opened && m_unnamed && keepContent)
            opened = copyTarget(mode);
        if (opened && !keepContent)
            opened = m_unnamed ? takePermissions() : setPermissions(m_target.permissions());
    }
    if (!opened)
        abandonSafeSave();
    return opened;
}

bool File::copyTarget(OpenMode mode)
{
    const QByteArray old = m_target.readAll();
    if (m_target.error() != NoError || write(old) != old.size() || !flush())
        return false;
    return (mode & Append) || seek(0);
}

bool File::takePermissions()
{
    struct stat status;
    return ::fstat(m_target.handle(), &status) == 0 && ::fchmod(handle(), status.st_mode & 07777) == 0;
}

void File::abandonSafeSave()
{
    close();
    m_target.close();
    if (!m_unnamed)
        QFile::remove(m_temporary);
    endSafeSave();
}

void File::endSafeSave()
{
    m_unnamed = false;
    m_temporary.clear();
    setFileName(m_target.fileName());
}

bool File::wroteWithoutError()
{
    if (writeFailed())
        return false;
    if (!isOpen())
        return error() == NoError;
    return flushWritten(this) && error() == NoError && ::fsync(handle()) == 0;
}

bool File::removeWritten()
{
    const QString name = m_temporary;
    return retry([&name] { return QFile::remove(name); }, removeTitle, removeText, m_target.fileName());
}

bool File::commit()
{
    const bool writing = openMode() & WriteOnly;
    bool written = !writing || wroteWithoutError();
    // Complete, the unnamed content takes its temporary name just before it replaces the target.
    if (written && m_unnamed && isOpen())
        written = nameUnnamed(handle(), m_temporary);
    m_target.close();
    close();
    if (!isSafeSave())
        return written;

    const QString temporary = m_temporary;
    const QString target = m_target.fileName();
    // When the new content cannot take the target's place, it stays under the temporary name
    // for the user to rescue, as the question says; the target keeps its old content.
    const bool replaced = written
        && retry([&] { return replaceFile(temporary, target); }, renameTitle, renameText, target);
    if (!written && !m_unnamed)
        removeWritten();
    endSafeSave();
    return replaced;
}

void File::discard()
{
    const bool remove = isSafeSave() && !m_unnamed;
    m_target.close();
    close();
    if (remove)
        removeWritten();
    endSafeSave();
}

} // namespace KV
