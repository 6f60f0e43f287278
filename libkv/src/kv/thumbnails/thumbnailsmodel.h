#pragma once

#include "kv/thumbnails/thumbnailseditor.h"

#include <QAbstractListModel>
#include <QVector>

namespace KV {

// The thumbnails of a sprite set as a list: caption and image.
class KV_EXPORT ThumbnailsModel : public QAbstractListModel
{
    Q_OBJECT
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Rebuilds from the editor's set through its thumbnailsFromSprites().
    bool update(int size, ThumbnailsEditor* editor);

    QVector<ThumbnailsEditor::Thumbnail> thumbnails;
};

} // namespace KV
