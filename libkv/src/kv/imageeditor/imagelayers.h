#pragma once

#include "kv/kvglobal.h"

#include <QAbstractListModel>
#include <QList>

namespace KV {

class ImageCanvas;
class ImageLayer;

// The layer stack of a canvas; row 0 is the top layer, drawn last and winning in merges.
// The list owns one reference per layer.
class KV_EXPORT ImageLayers : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ImageLayers(ImageCanvas* canvas);
    ~ImageLayers() override;

    unsigned int count() const { return static_cast<unsigned int>(m_layers.size()); }
    ImageLayer* at(unsigned int row) const { return row < count() ? m_layers.at(int(row)) : nullptr; }
    bool contains(ImageLayer* layer) const { return m_layers.contains(layer); }
    int indexOf(const ImageLayer* layer) const;

    // Both take over the caller's reference.
    void add(ImageLayer* layer, bool undoable);
    void insert(ImageLayer* layer, int row, bool undoable);
    // A layer not in the list is ignored.
    void remove(ImageLayer* layer, bool undoable);
    void remove(unsigned int row, bool undoable);
    // Releases every layer and clears the canvas's undo stack; nothing on an empty list.
    void removeAll();

    // For the undo commands: no undo step; the list takes a reference of its own.
    void insertLayer(ImageLayer* layer, int row);
    // Gives the list's reference back to the caller.
    ImageLayer* takeLayer(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

signals:
    void changed();

private:
    // Inserts at the row clamped to the list; returns it.
    int place(ImageLayer* layer, int row);

    ImageCanvas* m_canvas;
    QList<ImageLayer*> m_layers;
};

} // namespace KV
