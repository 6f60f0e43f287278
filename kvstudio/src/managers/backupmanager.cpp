/*
 * Lists the backups in a folder and turns the time stamp inside each name into readable text: the
 * constructor scans the disk once, and rowCount(), data() and get() then answer from that one
 * list, so a row number means the same backup in all three.
 */
#include "backupmanager.h"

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

} // namespace

BackupManager::BackupManager(const QString& basePath)
{
    const QDir folder(basePath + QStringLiteral("/backup"));
    for (const QFileInfo& entry : folder.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // completeBaseName() cuts only the last suffix, so stamps written with dots survive:
        // "2020.01.02_03.04.05_x.zip" is kept as "2020.01.02_03.04.05_x".
        if (entry.isDir())
            m_names << entry.fileName();
        else if (entry.suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0)
            m_names << entry.completeBaseName();
    }
    // A zip beside a folder of the same name is one backup; the listing is in name order.
    m_names.removeDuplicates();
    std::sort(m_names.begin(), m_names.end());
}

int BackupManager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_names.size();
}

QVariant BackupManager::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_names.size())
        return QVariant();
    // "2020-01-02_03-04-05_x" is shown as "2020/01/02 03:04:05"; the digits are copied as they
    // stand, without a range check.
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
