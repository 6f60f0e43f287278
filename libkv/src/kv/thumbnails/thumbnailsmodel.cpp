/*
 * Presents the thumbnails as list rows and rebuilds them by asking the editor for its current set.
 * Without a set the list just stays empty.
 */
#include "thumbnailsmodel.h"

namespace KV {

int ThumbnailsModel::rowCount(const QModelIndex&) const
{
    return thumbnails.size();
}

QVariant ThumbnailsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= thumbnails.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return thumbnails.at(index.row()).text;
    if (role == Qt::DecorationRole)
        return thumbnails.at(index.row()).pixmap;
    return QVariant();
}

bool ThumbnailsModel::update(int size, ThumbnailsEditor* editor)
{
    // Row ranges include their last row, so three items are announced as 0 to 2. An empty list
    // must skip the calls, as its last row would be -1.
    if (!thumbnails.isEmpty()) {
        beginRemoveRows(QModelIndex(), 0, thumbnails.size() - 1);
        thumbnails.clear();
        endRemoveRows();
    }
    if (editor->sprites()) {
        QVector<ThumbnailsEditor::Thumbnail> built;
        editor->thumbnailsFromSprites(unsigned(size), editor->sprites(), built);
        if (!built.isEmpty()) {
            beginInsertRows(QModelIndex(), 0, built.size() - 1);
            thumbnails = built;
            endInsertRows();
        }
    }
    return true;
}

} // namespace KV
