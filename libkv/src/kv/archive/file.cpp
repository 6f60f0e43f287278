#include "file.h"

#include "kv/archive/archive.h"
#include "kv/archive/filesystemarchive.h"

#include <QCoreApplication>
#include <QThread>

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

} // namespace

File::File(const QString& path)
    : QFile(path)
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
    return fileName() != m_target.fileName();
}

bool File::open(OpenMode mode)
{
    if ((mode & WriteOnly) && m_target.exists())
        return openSafeSave(mode);
    m_created = (mode & WriteOnly) && !exists();
    return QFile::open(mode);
}

bool File::openSafeSave(OpenMode mode)
{
    const QString target = m_target.fileName();
    setFileName(temporaryName(target));
    // Reading and appending both work on the old content, so the temporary file starts as a
    // copy of it; a copy that fails is a failed open, never an empty device.
    const bool keepContent = mode & (ReadOnly | Append);
    bool opened = !keepContent || QFile::copy(target, fileName());
    opened = opened && QFile::open(mode) && m_target.open(ReadWrite);
    if (opened && !keepContent)
        opened = setPermissions(m_target.permissions());
    if (!opened)
        abandonSafeSave();
    return opened;
}

void File::abandonSafeSave()
{
    close();
    m_target.close();
    QFile::remove(fileName());
    setFileName(m_target.fileName());
}

qint64 File::writeData(const char* data, qint64 length)
{
    const qint64 written = QFile::writeData(data, length);
    if (written != length)
        m_writeFailed = true;
    return written;
}

bool File::wroteWithoutError()
{
    if (m_writeFailed)
        return false;
    if (!isOpen())
        return error() == NoError;
    return flush() && error() == NoError && ::fsync(handle()) == 0;
}

bool File::removeWritten()
{
    const QString name = fileName();
    return retry([&name] { return QFile::remove(name); }, removeTitle, removeText, m_target.fileName());
}

bool File::commit()
{
    const bool writing = openMode() & WriteOnly;
    const bool written = !writing || wroteWithoutError();
    m_target.close();
    close();
    if (!isSafeSave()) {
        if (!written && m_created)
            removeWritten();
        m_created = false;
        return written;
    }

    const QString temporary = fileName();
    const QString target = m_target.fileName();
    // When the new content cannot take the target's place, it stays under the temporary name
    // for the user to rescue, as the question says; the target keeps its old content.
    const bool replaced = written
        && retry([&] { return replaceFile(temporary, target); }, renameTitle, renameText, target);
    if (!written)
        removeWritten();
    setFileName(target);
    return replaced;
}

void File::discard()
{
    const bool remove = isSafeSave() || m_created;
    m_target.close();
    close();
    if (remove)
        removeWritten();
    setFileName(m_target.fileName());
    m_created = false;
}

} // namespace KV
