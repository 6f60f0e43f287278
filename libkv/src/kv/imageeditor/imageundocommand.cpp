#include "imageundocommand.h"

#include "kv/imageeditor/imagelayer.h"

void ImageUndoCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true;
        return;
    }
    doRedo();
}

LayerHoldingCommand::LayerHoldingCommand(KV::ImageLayer* layer) : m_layer(layer)
{
    m_layer->addRef();
}

LayerHoldingCommand::~LayerHoldingCommand()
{
    m_layer->release();
}

void ImageLayerName::undo()
{
    std::swap(m_layer->name, m_name);
}

void ImageLayerBlend::undo()
{
    std::swap(m_layer->blendMode, m_mode);
    emit m_layer->canvas->layerChanged();
}

void ImageLayerOpacity::undo()
{
    std::swap(m_layer->opacity, m_opacity);
    emit m_layer->canvas->layerChanged();
}

void RasterLayerAdd::undo()
{
    const int row = m_canvas->layers().indexOf(m_layer);
    if (row >= 0)
        m_canvas->layers().takeLayer(row)->release();
}

void RasterLayerAdd::doRedo()
{
    m_canvas->layers().insertLayer(m_layer, 0);
}

void RasterLayerDel::undo()
{
    m_canvas->layers().insertLayer(m_layer, 0);
}

void RasterLayerDel::doRedo()
{
    const int row = m_canvas->layers().indexOf(m_layer);
    if (row >= 0)
        m_canvas->layers().takeLayer(row)->release();
}

void RasterLayerInsert::undo()
{
    if (m_canvas->layers().at(unsigned(m_row)) == m_layer)
        m_canvas->layers().takeLayer(m_row)->release();
}

void RasterLayerInsert::doRedo()
{
    m_canvas->layers().insertLayer(m_layer, m_row);
}

RasterLayerEdit::RasterLayerEdit(KV::ImageLayer* layer) : LayerHoldingCommand(layer), m_image(layer->image.copy())
{
}

void RasterLayerEdit::undo()
{
    std::swap(m_layer->image, m_image);
    if (!m_layer->image.isNull())
        m_layer->image.setColorCount(0);
}
