#include "filemodel.h"

#include <QDir>
#include <QtConcurrent>

namespace KV {

FileModel::FileModel(QObject* parent)
    : QStringListModel(parent)
{
    connect(&m_listing, &QFutureWatcher<QStringList>::finished, this, &FileModel::takeEntries);
}

// A reading still under way finishes on its own; nobody takes its result.
FileModel::~FileModel() = default;

QVariant FileModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::EditRole)
        return m_prefix + QStringListModel::data(index, Qt::DisplayRole).toString();
    return QStringListModel::data(index, role);
}

void FileModel::list(const QString& folder, const QString& filter)
{
    // A new future replaces the watched one, so an older reading that ends later is dropped.
    m_listing.setFuture(QtConcurrent::run(&FileModel::entries, folder, filter));
}

bool FileModel::isListing() const
{
    return m_listing.isRunning();
}

QStringList FileModel::entries(const QString& folder, const QString& filter)
{
    const QDir dir(folder);
    QStringList result = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    result += dir.entryList(QStringList(filter), QDir::Files, QDir::Name);
    return result;
}

void FileModel::takeEntries()
{
    setStringList(m_listing.result());
    emit listed();
}

} // namespace KV
