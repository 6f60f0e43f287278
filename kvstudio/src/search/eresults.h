#pragma once

#include "search/efileresults.h"

#include <QAbstractItemModel>

// The advanced search's results: one row per file with matches, one child row per match,
// shown as rich text. While checkable every row has a check box; only checked matches
// are replaced.
class EResults : public QAbstractItemModel
{
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    void addFile(const QString& name, KV::ProjectFile* file, QList<KV::ProjectFile::SearchResult> matches);
    void clear();
    // Keeps only the entries at `positions` (ascending).
    void keep(const QList<int>& positions);
    void setCheckable(bool checkable) { m_checkable = checkable; }
    bool isCheckable() const { return m_checkable; }
    const QList<EFileResults>& entries() const { return m_entries; }
    // The file entry of a row of either level, or null; `match` gets the match's position
    // (-1 for a file row).
    const EFileResults* entryAt(const QModelIndex& index, int* match) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QList<EFileResults> m_entries;
    bool m_checkable = false;
};

// The number of matches of every entry together.
int matchCount(const QList<EFileResults>& entries);
