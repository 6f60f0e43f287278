#include "backupmanager.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {

const QRegularExpression& stampPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("(\\d+)[\\.-](\\d+)[\\.-](\\d+)[_ ](\\d+)[\\.-](\\d+)[\\.-](\\d+)[_ ]"));
    return pattern;
}

// The moment a backup name tells, with its "am" or "pm"; invalid when the name has none.
QDateTime stamp(const QString& name)
{
    const QRegularExpressionMatch match = stampPattern().match(name);
    if (!match.hasMatch())
        return QDateTime();
    int hour = match.captured(4).toInt();
    const QString rest = name.mid(match.capturedEnd()).toLower();
    if (rest.startsWith(QLatin1String("pm")) && hour < 12)
        hour += 12;
    else if (rest.startsWith(QLatin1String("am")) && hour == 12)
        hour = 0;
    return QDateTime(QDate(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt()),
                     QTime(hour, match.captured(5).toInt(), match.captured(6).toInt()));
}

} // namespace

BackupManager::BackupManager(const QString& basePath)
{
    const QDir folder(basePath + QStringLiteral("/backup"));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (entry.isDir())
            m_names << entry.fileName();
        else if (entry.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
            m_names << entry.completeBaseName();
    }
    m_names.removeDuplicates();
    // Names without a date and time go last, in name order.
    std::stable_sort(m_names.begin(), m_names.end(), [](const QString& a, const QString& b) {
        const QDateTime first = stamp(a);
        const QDateTime second = stamp(b);
        if (first.isValid() != second.isValid())
            return first.isValid();
        return first > second;
    });
}

int BackupManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

QVariant BackupManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
        return QVariant();
    const QRegularExpressionMatch match = stampPattern().match(m_names.at(index.row()));
    if (!match.hasMatch())
        return tr("Unknown");
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(match.captured(1), match.captured(2), match.captured(3), match.captured(4), match.captured(5),
             match.captured(6));
}

QString BackupManager::get(const QModelIndex& index) const
{
    return index.isValid() ? m_names.value(index.row()) : QString();
}
