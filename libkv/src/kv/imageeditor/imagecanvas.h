#pragma once

#include "kv/kvglobal.h"
#include "kv/image/imageprocessing.h"
#include "kv/imageeditor/imagelayers.h"
#include "kv/imageeditor/imageselection.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QUndoStack>

#include <memory>

namespace KV {

class ImageLayer;
class ImagePainter;
class ImagePalette;

// The image editor's document: layers of one size and format over one palette, a selection,
// the zoom and view position, and one undo stack for every change of layers and canvas.
// Undo commands are pushed while a change is made; the push itself changes nothing.
class KV_EXPORT ImageCanvas : public QObject
{
    Q_OBJECT
public:
    // Indexed: Indexed8 layers of palette indices without colour table; RGBA: ARGB32 layers.
    enum Format { Indexed = 0, RGBA = 1 };

    // The palette is not owned and outlives the canvas.
    explicit ImageCanvas(ImagePalette* palette);
    ~ImageCanvas() override;

    ImageSelection& selection() { return m_selection; }
    const ImageSelection& selection() const { return m_selection; }
    ImagePalette* palette() const { return m_palette; }
    ImageLayers& layers() { return m_layers; }
    const ImageLayers& layers() const { return m_layers; }
    ImageLayer* activeLayer() const { return m_activeLayer; }
    QPoint position() const { return m_position; }
    QSize size() const { return m_size; }
    double zoomLevel() const { return m_zoomLevel; }
    Format format() const { return m_format; }
    QUndoStack& undoStack() { return m_undoStack; }

    void setPosition(QPoint position);
    // The smaller shown side stays at least 50 pixels, else the factor at most 32.
    void setZoomLevel(double zoom);
    // Not reference counted.
    void setActiveLayer(ImageLayer* layer) { m_activeLayer = layer; }

    // Undoable: every layer is placed at `offset` in the new size (x <= -65536 centres it),
    // uncovered pixels get the fill value. Either way everything becomes selected.
    void setSize(QSize size, QPoint offset, bool undoable);
    // Undoable: the layers are converted too; otherwise only the painter follows.
    void setFormat(Format format, bool undoable);
    // Scales every layer.
    void resize(QSize size, ImageResizeFilter filter);
    // Rotates the active layer (radians) and grows the canvas to its new size.
    void rotate(float angle, ImageResizeFilter filter);
    void flip(bool horizontal, bool vertical);
    // Trims the margins that no layer's content reaches; returns the offset given to the
    // layers (add it to an axis). Layers without content are left out; with none, or no
    // layers, the canvas stays as it is and (0, 0) is returned.
    QPoint crop();

    // The visible layers merged; `name` (may be null) gets the bottom-most visible layer's name.
    QImage mergeLayers(QString* name) const;

    // The canvas painter aimed at the active layer; null without one or before setFormat.
    ImagePainter* painter();
    // A new painter of the format over this selection; the caller owns it.
    ImagePainter* painter(Format format, ImagePalette* palette);

    // A blank layer of the canvas size and format for a null image; inserted at `row`
    // undoably. Owned by the layer list.
    ImageLayer* newRasterLayer(const QImage& image, unsigned int row);
    // Records the layer's current image as one undo step.
    void changing(ImageLayer* layer);

    // The colour uncovered pixels get: the background index, or its colour on an RGBA canvas.
    unsigned int fillValue() const;

    // For the undo commands.
    void swapSize(QSize& size);
    void swapFormat(Format& format);

signals:
    void positionChanged();
    void sizeChanged();
    void formatChanged();
    void zoomChanged();
    // A pixel, visibility, blend or opacity change that needs a redraw.
    void layerChanged();

private:
    void makePainter(Format format);

    ImageSelection m_selection;
    ImagePalette* m_palette;
    std::unique_ptr<ImagePainter> m_cachedPainter;
    ImageLayers m_layers;
    ImageLayer* m_activeLayer = nullptr;
    QPoint m_position;
    QSize m_size{0, 0};
    double m_zoomLevel = 1.0;
    Format m_format = RGBA;
    QUndoStack m_undoStack;
};

} // namespace KV
