#pragma once

#include "kv/kvglobal.h"

#include <QStringListModel>

namespace KV {

// The completion list of a path field: the folders and then the matching files of one
// folder. Completing an entry gives the folder part of the typed text followed by the
// entry's name.
class KV_EXPORT FileModel : public QStringListModel
{
    Q_OBJECT
public:
    explicit FileModel(QObject* parent = nullptr);

    // The edit role gives the prefix and the entry; every other role the entry alone.
    QVariant data(const QModelIndex& index, int role) const override;

    const QString& prefix() const { return m_prefix; }
    void setPrefix(const QString& prefix) { m_prefix = prefix; }
    // Lists `folder`: its sub-folders, then its plain files matching the wildcard `filter`,
    // each sorted by name. A folder that does not exist lists nothing.
    void list(const QString& folder, const QString& filter);

private:
    QString m_prefix;
};

} // namespace KV
