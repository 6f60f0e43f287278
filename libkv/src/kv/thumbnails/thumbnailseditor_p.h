/*
 * Holds the pane's working state, with a model that serves as the view's source and a signal that
 * switches the action behind the save slot.
 */
#pragma once

#include "kv/thumbnails/thumbnailseditor.h"
#include "kv/thumbnails/thumbnailsmodel.h"

#include <QObject>

class QAbstractItemView;

namespace KV {

class ThumbnailsEditorPrivate : public QObject
{
    Q_OBJECT
public:
    ThumbnailsEditorPrivate(Interface& interface, ThumbnailsEditor* editor);

    Interface* interface;
    ThumbnailsEditor* q;
    Sprites* sprites = nullptr;
    QAbstractItemView* view = nullptr;
    ThumbnailsModel model;

signals:
    void enabled(bool on);

public slots:
    void save();
};

} // namespace KV
