#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The backups of a project, read once from the "backup" folder below its base path: the
// folder backups and the zip backups (listed without ".zip"), sorted by name. Each row
// shows the date and time in its name.
class BackupManager : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit BackupManager(const QString& basePath);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The backup name of a row; empty for an index that names no row.
    QString get(const QModelIndex& index) const;

private:
    QStringList m_names;
};
