#pragma once

#include "kv/kvglobal.h"
#include "kv/imageeditor/imagecanvas.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <QUndoCommand>

namespace KV {
class ImageLayer;
}

// The canvas's undo steps. Each is pushed while its change is made and holds what undo
// restores: its first redo (the one inside QUndoStack::push) does nothing.
class KV_EXPORT ImageUndoCommand : public QUndoCommand
{
public:
    ImageUndoCommand() = default;
    void redo() final;

protected:
    virtual void doRedo() = 0;

private:
    bool m_pushed = false;
};

// The layer commands hold a reference of their layer until the stack drops them, so a layer
// out of the list lives exactly as long as a step can bring it back or change it.
class KV_EXPORT LayerHoldingCommand : public ImageUndoCommand
{
public:
    explicit LayerHoldingCommand(KV::ImageLayer* layer);
    ~LayerHoldingCommand() override;

protected:
    KV::ImageLayer* const m_layer;
};

class KV_EXPORT ImageLayerName : public LayerHoldingCommand
{
public:
    ImageLayerName(KV::ImageLayer* layer, const QString& oldName) : LayerHoldingCommand(layer), m_name(oldName) {}
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QString m_name;
};

class KV_EXPORT ImageLayerBlend : public LayerHoldingCommand
{
public:
    ImageLayerBlend(KV::ImageLayer* layer, QPainter::CompositionMode oldMode) : LayerHoldingCommand(layer), m_mode(oldMode) {}
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QPainter::CompositionMode m_mode;
};

class KV_EXPORT ImageLayerOpacity : public LayerHoldingCommand
{
public:
    ImageLayerOpacity(KV::ImageLayer* layer, double oldOpacity) : LayerHoldingCommand(layer), m_opacity(oldOpacity) {}
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    double m_opacity;
};

// Undo takes the layer out of the list; redo puts it back at row 0.
class KV_EXPORT RasterLayerAdd : public LayerHoldingCommand
{
public:
    RasterLayerAdd(KV::ImageCanvas* canvas, KV::ImageLayer* layer) : LayerHoldingCommand(layer), m_canvas(canvas) {}
    void undo() override;

protected:
    void doRedo() override;

private:
    KV::ImageCanvas* m_canvas;
};

// Undo puts the layer back at row 0 (the top); redo removes it again.
class KV_EXPORT RasterLayerDel : public LayerHoldingCommand
{
public:
    RasterLayerDel(KV::ImageCanvas* canvas, KV::ImageLayer* layer) : LayerHoldingCommand(layer), m_canvas(canvas) {}
    void undo() override;

protected:
    void doRedo() override;

private:
    KV::ImageCanvas* m_canvas;
};

class KV_EXPORT RasterLayerInsert : public LayerHoldingCommand
{
public:
    RasterLayerInsert(KV::ImageCanvas* canvas, KV::ImageLayer* layer, int row)
        : LayerHoldingCommand(layer), m_canvas(canvas), m_row(row) {}
    void undo() override;

protected:
    void doRedo() override;

private:
    KV::ImageCanvas* m_canvas;
    int m_row;
};

class KV_EXPORT ImageCanvasSize : public ImageUndoCommand
{
public:
    ImageCanvasSize(KV::ImageCanvas* canvas, QSize oldSize) : m_canvas(canvas), m_size(oldSize) {}
    void undo() override { m_canvas->swapSize(m_size); }

protected:
    void doRedo() override { undo(); }

private:
    KV::ImageCanvas* m_canvas;
    QSize m_size;
};

class KV_EXPORT ImageCanvasFormat : public ImageUndoCommand
{
public:
    ImageCanvasFormat(KV::ImageCanvas* canvas, KV::ImageCanvas::Format oldFormat) : m_canvas(canvas), m_format(oldFormat) {}
    void undo() override { m_canvas->swapFormat(m_format); }

protected:
    void doRedo() override { undo(); }

private:
    KV::ImageCanvas* m_canvas;
    KV::ImageCanvas::Format m_format;
};

// A deep copy of the layer's image, swapped with it on undo and redo.
class KV_EXPORT RasterLayerEdit : public LayerHoldingCommand
{
public:
    explicit RasterLayerEdit(KV::ImageLayer* layer);
    void undo() override;

protected:
    void doRedo() override { undo(); }

private:
    QImage m_image;
};
