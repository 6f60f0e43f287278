#include "zippath.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString parent = QStringLiteral("..");

// Steps 1 to 4 of the normalisation: the parts of the path, leading empty parts dropped and
// each ".." taken out with the part before it.
QStringList normalisedParts(const QString& path)
{
    const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    QStringList parts = path.split(separator);
    while (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    // A ".." with nothing left before it (as in a/../../b) stays, so that fixPath sees the
    // climb and refuses the path.
    for (int i = 1; i < parts.size(); ++i) {
        if (parts.at(i) == parent && parts.at(i - 1) != parent) {
            parts.removeAt(i);
            parts.removeAt(i - 1);
            i = std::max(i - 2, 0);
        }
    }
    return parts;
}

bool climbs(const QString& name)
{
    return name.split(QLatin1Char('/')).contains(parent);
}

} // namespace

QString ZipPath::fileName(const QString& path)
{
    return normalisedParts(path).join(QLatin1Char('/'));
}

QString ZipPath::filePath(const QString& path)
{
    QStringList parts = normalisedParts(path);
    if (!parts.isEmpty())
        parts.removeLast();
    return parts.join(QLatin1Char('/'));
}

QString ZipPath::fix(const QString& path)
{
    QString fixed = path;
    fixed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (fixed.startsWith(QLatin1Char('/')))
        fixed.remove(0, 1);
    if (climbs(fixed))
        fixed = fileName(fixed);
    if (climbs(fixed) || fixed.startsWith(QLatin1Char('/')))
        return QString();
    return fixed;
}

bool ZipPath::isReachable(const QString& name)
{
    return !name.isEmpty() && fix(name) == name;
}
