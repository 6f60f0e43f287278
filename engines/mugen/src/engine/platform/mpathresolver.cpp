/*
 * Turns a path written in content into one that exists on disk, working from left to right. Each
 * component is tried as written first; only when that fails is its folder listed and the entries
 * compared under several encodings. The result is built from the names found, so later components
 * are looked up in the real folder, and one component without a match ends the search.
 */
#include "mpathresolver.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCodec>

#include <cctype>

namespace Engine {

namespace {

const QList<QTextCodec*>& legacyCodecs()
{
    static const QList<QTextCodec*> codecs = [] {
        QList<QTextCodec*> list;
        // The first match wins, so the order matters: ISO-8859-1 gives a character for any byte
        // and therefore comes last. A codec that Qt does not offer is left out.
        for (const char* name : {"Shift-JIS", "GBK", "CP949", "ISO-8859-1"})
            if (QTextCodec* codec = QTextCodec::codecForName(name))
                list << codec;
        return list;
    }();
    return codecs;
}

QString findEntry(const QStringList& entries, const QString& name)
{
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

// The folder's entry that the component names, or an empty text.
QString matchComponent(const QString& folder, const QByteArray& component)
{
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot);
    QString found = findEntry(entries, QString::fromUtf8(component));
    for (QTextCodec* codec : legacyCodecs()) {
        if (!found.isEmpty())
            break;
        found = findEntry(entries, codec->toUnicode(component));
    }
    return found;
}

} // namespace

bool MPathResolver::hasDriveLetter(const char* path)
{
    // The first character is tested before the second is read, so an empty string is not read past
    // its end.
    return path[0] && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

QString MPathResolver::resolve(const QByteArray& path)
{
    if (path.isEmpty() || hasDriveLetter(path.constData()))
        return {};
    const bool absolute = path.startsWith('/');
    QString resolved = absolute ? QStringLiteral("/") : QString();
    for (const QByteArray& component : path.split('/')) {
        // Leading, doubled and trailing slashes give empty components.
        if (component.isEmpty())
            continue;
        const QString folder = resolved.isEmpty() ? QStringLiteral(".") : resolved;
        const QString direct = QFile::decodeName(component);
        QString next;
        // The dot names must be taken as they stand, since matchComponent lists folders without
        // them.
        if (component == "." || component == ".." || QFileInfo::exists(folder + QLatin1Char('/') + direct))
            next = direct;
        else
            next = matchComponent(folder, component);
        if (next.isEmpty())
            return {};
        if (!resolved.isEmpty() && !resolved.endsWith(QLatin1Char('/')))
            resolved += QLatin1Char('/');
        resolved += next;
    }
    return QFileInfo::exists(resolved) ? resolved : QString();
}

} // namespace Engine
