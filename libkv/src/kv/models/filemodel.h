#pragma once

#include "kv/kvglobal.h"

#include <QFutureWatcher>
#include <QStringListModel>

namespace KV {

// The completion list of a path field: the folders and then the matching files of one
// folder. Completing an entry gives the folder part of the typed text followed by the
// entry's name. The folder is read on the global thread pool, so a slow or remote folder
// never holds up the typing; only the latest request's result is shown.
class KV_EXPORT FileModel : public QStringListModel
{
    Q_OBJECT
public:
    explicit FileModel(QObject* parent = nullptr);
    ~FileModel() override;

    // The edit role gives the prefix and the entry; every other role the entry alone.
    QVariant data(const QModelIndex& index, int role) const override;

    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    // Starts reading `folder`: its sub-folders, then its plain files matching the wildcard
    // `filter`, each sorted by name. A folder that does not exist lists nothing.
    void list(const QString& folder, const QString& filter);
    // Whether a reading is still under way.
    bool isListing() const;

signals:
    // The entries of the latest request are in the model.
    void listed();

private:
    // The entries of a folder as list() shows them, read on the calling thread.
    static QStringList entries(const QString& folder, const QString& filter);
    void takeEntries();

    QString m_prefix;
    QFutureWatcher<QStringList> m_listing;
};

} // namespace KV
