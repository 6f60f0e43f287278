/*
 * Fills a string list from a directory and puts the stored prefix in front of an entry only for
 * the edit role.
 */
#include "filemodel.h"

#include <QDir>

namespace KV {

FileModel::FileModel(QObject* parent)
    : QStringListModel(parent)
{
}

QVariant FileModel::data(const QModelIndex& index, int role) const
{
    // With prefix "a/" and entry "b" this gives "a/b", while the display role stays "b".
    if (role == Qt::EditRole)
        return m_prefix + QStringListModel::data(index, Qt::DisplayRole).toString();
    return QStringListModel::data(index, role);
}

void FileModel::list(const QString& folder, const QString& filter)
{
    const QDir dir(folder);
    QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    entries += dir.entryList(QStringList(filter), QDir::Files, QDir::Name);
    setStringList(entries);
}

} // namespace KV
