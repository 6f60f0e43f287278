/*
 * Keeps a canvas's layers as a Qt list model and announces row changes to the attached views.
 * Insertions go through place(), single removals through takeLayer(), and removeAll() empties the
 * list in one step. The public add, insert and remove calls can push an undo command on the
 * canvas's stack, whereas insertLayer() and takeLayer() never do, so commands can replay through
 * them.
 */
#include "imagelayers.h"

#include "kv/imageeditor/imagecanvas.h"
#include "kv/imageeditor/imagelayer.h"
#include "kv/imageeditor/imageundocommand.h"

namespace KV {

ImageLayers::ImageLayers(ImageCanvas* canvas) : m_canvas(canvas)
{
}

ImageLayers::~ImageLayers()
{
    // Drops only the list's own reference: a layer still referenced elsewhere outlives the list.
    for (ImageLayer* layer : qAsConst(m_layers))
        layer->release();
}

int ImageLayers::indexOf(const ImageLayer* layer) const
{
    return m_layers.indexOf(const_cast<ImageLayer*>(layer));
}

void ImageLayers::add(ImageLayer* layer, bool undoable)
{
    place(layer, 0);
    if (undoable)
        m_canvas->undoStack().push(new RasterLayerAdd(m_canvas, layer));
    emit changed();
}

void ImageLayers::insert(ImageLayer* layer, int row, bool undoable)
{
    // The clamped row replaces the requested one, so the undo command records where the layer
    // really went.
    row = place(layer, row);
    if (undoable)
        m_canvas->undoStack().push(new RasterLayerInsert(m_canvas, layer, row));
    emit changed();
}

int ImageLayers::place(ImageLayer* layer, int row)
{
    // In a list of three, row 9 becomes 3 (below the last layer) and row -1 becomes 0 (on top).
    // The model needs the final row before beginInsertRows().
    row = qBound(0, row, m_layers.size());
    beginInsertRows(QModelIndex(), row, row);
    m_layers.insert(row, layer);
    endInsertRows();
    return row;
}

void ImageLayers::remove(ImageLayer* layer, bool undoable)
{
    const int row = m_layers.indexOf(layer);
    if (row >= 0)
        remove(unsigned(row), undoable);
}

void ImageLayers::remove(unsigned int row, bool undoable)
{
    if (row >= count())
        return;
    // The reference comes back from the list here and is released last, so the layer is still
    // alive while the undo command is built.
    ImageLayer* layer = takeLayer(int(row));
    if (undoable)
        m_canvas->undoStack().push(new RasterLayerDel(m_canvas, layer));
    layer->release();
}

void ImageLayers::removeAll()
{
    if (m_layers.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_layers.size() - 1);
    // Commands were built with pointers to layers, so the stack is emptied, and the active layer
    // reset, before the references go.
    m_canvas->undoStack().clear();
    m_canvas->setActiveLayer(nullptr);
    for (ImageLayer* layer : qAsConst(m_layers))
        layer->release();
    m_layers.clear();
    endRemoveRows();
    emit changed();
}

void ImageLayers::insertLayer(ImageLayer* layer, int row)
{
    // Unlike add() and insert(), the caller keeps its reference and the list gets a second one.
    layer->addRef();
    place(layer, row);
    emit changed();
}

ImageLayer* ImageLayers::takeLayer(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    ImageLayer* layer = m_layers.takeAt(row);
    endRemoveRows();
    // A layer out of the list is no tool's target.
    if (m_canvas->activeLayer() == layer)
        m_canvas->setActiveLayer(nullptr);
    emit changed();
    return layer;
}

int ImageLayers::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_layers.size();
}

QVariant ImageLayers::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_layers.size())
        return {};
    const ImageLayer* layer = m_layers.at(index.row());
    if (role == Qt::CheckStateRole)
        return layer->visible ? 2 : 0;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return layer->name;
    return {};
}

Qt::ItemFlags ImageLayers::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
}

bool ImageLayers::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_layers.size())
        return false;
    ImageLayer* layer = m_layers.at(index.row());
    if (role == Qt::CheckStateRole) {
        // 2 is Qt::Checked; a partially checked state (1) therefore hides the layer.
        const bool visible = value.toInt() == 2;
        const bool differs = visible != layer->visible;
        layer->setVisible(visible);
        if (differs)
            emit changed();
        return true;
    }
    if (role == Qt::EditRole) {
        layer->setName(value.toString(), true);
        return true;
    }
    return false;
}

} // namespace KV
