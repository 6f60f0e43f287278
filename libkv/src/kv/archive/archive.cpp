/*
 * Provides the parts of archive handling that do not depend on the kind of archive: reference
 * counting, relative paths, copying between archives and finding files whose names differ in
 * letter case. The free functions work through the archive's own operations for opening, closing
 * and listing. A few small helpers serve device reading and writing and make random names.
 */
#include "archive.h"

#include <QFileDevice>
#include <QRandomGenerator>

namespace KV {

namespace {

constexpr qint64 copyBlockSize = 131072;
constexpr unsigned skipChunkSize = 256;

bool isSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// The listed entry that stands for `component`: the exact name when present, else the first
// that differs only in letter case, else `component` itself.
QString matchingEntry(const QStringList& entries, const QString& component)
{
    if (entries.contains(component))
        return component;
    for (const QString& entry : entries)
        if (entry.compare(component, Qt::CaseInsensitive) == 0)
            return entry;
    return component;
}

} // namespace

Archive::Archive() = default;

Archive::~Archive() = default;

void Archive::release()
{
    // The release that brings the count to zero frees the archive, so the caller must not use it
    // afterwards.
    if (--m_references == 0)
        free();
}

void Archive::addRef()
{
    ++m_references;
}

QStringList Archive::entries(const QString& dir, QDir::Filters filters, QDir::SortFlags sort) const
{
    return entries(dir, QStringList(), filters, sort);
}

QString Archive::relativePath(const QString& path, Archive* other, const QString& base) const
{
    if (other != this)
        return path;

    const int limit = qMin(base.size(), path.size());
    int common = 0;
    while (common < limit && base.at(common) == path.at(common))
        ++common;

    // The path lies inside base, or equals it: "a/b" and "a/b/c.png" give "c.png", equal paths an
    // empty string. The separator test keeps "a/bc/x" from counting as inside "a/b".
    if (common == base.size() && (common == path.size() || isSeparator(path.at(common))))
        return path.mid(common + 1);

    // The common part is cut back to the last full directory. For base "a/bc" and path "a/bd/x"
    // three characters match, but the boundary is 2, which gives "../bd/x".
    int boundary = 0;
    for (int i = 0; i < common; ++i)
        if (isSeparator(base.at(i)))
            boundary = i + 1;

    QString result;
    if (boundary < base.size())
        result += QStringLiteral("../");
    for (int i = boundary; i < base.size(); ++i)
        if (isSeparator(base.at(i)))
            result += QStringLiteral("../");
    return result + path.mid(boundary);
}

bool copyFile(Archive& from, const QString& fromName, Archive& to, const QString& toName)
{
    // Opening the target for writing would empty the source if both were the same file, so this is
    // tested before either is opened.
    if (&from == &to && from.absoluteFileName(fromName) == to.absoluteFileName(toName))
        return false;

    QIODevice* source = from.openFile(fromName, QIODevice::ReadOnly);
    if (!source)
        return false;
    QIODevice* target = to.openFile(toName, QIODevice::WriteOnly);
    bool copied = target != nullptr;
    if (copied) {
        // Read to the end, not while atEnd() says no: a sequential source (a zip entry) knows
        // no size ahead and is at its "end" before the first read.
        QByteArray block(copyBlockSize, Qt::Uninitialized);
        // A count of 0 ends the copy normally; a negative count or a short write marks it as
        // failed.
        for (qint64 count = 0; copied && (count = source->read(block.data(), block.size())) != 0;)
            copied = count > 0 && target->write(block.constData(), count) == count;
    }
    from.closeFile(source);
    if (!target)
        return false;
    if (!copied) {
        to.discardFile(target);
        return false;
    }
    // Closing can still fail, so its result decides whether the copy succeeded.
    return to.closeFile(target);
}

QString fixFileCase(const QString& base, Archive& archive, const QString& relative)
{
    QString written = relative;
    written.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString candidate = base + written;
    // The path as written is tried first, which spares the directory listings below when the case
    // already matches.
    if (archive.fileExists(candidate))
        return archive.absoluteFileName(candidate);

    const QStringList components = written.split(QLatin1Char('/'));
    QString path = base;
    for (int i = 0; i < components.size(); ++i) {
        const bool last = i == components.size() - 1;
        // Each step lists the directory resolved so far, with files considered only for the last
        // component. "Img\X.png" thus becomes "img/x.png" if those are the listed names; a
        // component without a match stays as written.
        const QStringList listed = archive.entries(path, last ? QDir::Files : QDir::Dirs, QDir::Size);
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        path += matchingEntry(listed, components.at(i));
    }
    return archive.absoluteFileName(path);
}

bool flushWritten(QIODevice* device)
{
    auto* file = qobject_cast<QFileDevice*>(device);
    // A device that is not a file device has nothing to flush here and counts as success.
    if (!file || file->flush())
        return true;
    // A write cut short within the flush comes without a reason: the rest, tried once more,
    // fails with one.
    file->flush();
    return false;
}

void skipRead(QIODevice* device, unsigned count)
{
    char chunk[skipChunkSize];
    while (count > 0) {
        // Reading rather than seeking also works on sequential devices. A count of 600 is taken as
        // 256, 256 and 88.
        const unsigned size = qMin(count, skipChunkSize);
        device->read(chunk, size);
        count -= size;
    }
}

QString randomString(int count)
{
    static const QString alphabet =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString result;
    result.reserve(count);
    // bounded excludes its upper limit, so the index stays within the alphabet. Nothing here
    // checks that a result is unique.
    for (int i = 0; i < count; ++i)
        result += alphabet.at(QRandomGenerator::global()->bounded(alphabet.size()));
    return result;
}

} // namespace KV
