/*
 * Holds the state common to layers and changes it through setters. A setter called as undoable
 * first pushes a command holding the old value; blend mode, opacity and visibility then signal the
 * canvas. The reference count decides when the layer dies.
 */
#include "imagelayer.h"

#include "kv/imageeditor/imageundocommand.h"

namespace KV {

ImageLayer::ImageLayer(ImageCanvas* owner) : canvas(owner)
{
}

ImageLayer::~ImageLayer() = default;

void ImageLayer::render(QPainter& painter)
{
    painter.setCompositionMode(blendMode);
    painter.setOpacity(opacity);
}

void ImageLayer::setVisible(bool on)
{
    visible = on;
    emit canvas->layerChanged();
}

void ImageLayer::setName(const QString& text, bool undoable)
{
    // The command must be built before the assignment, or it would receive the new name instead of
    // the old one.
    if (undoable)
        canvas->undoStack().push(new ImageLayerName(this, name));
    name = text;
}

void ImageLayer::setBlendMode(QPainter::CompositionMode mode, bool undoable)
{
    if (undoable)
        canvas->undoStack().push(new ImageLayerBlend(this, blendMode));
    blendMode = mode;
    emit canvas->layerChanged();
}

void ImageLayer::setOpacity(double value, bool undoable)
{
    if (undoable)
        canvas->undoStack().push(new ImageLayerOpacity(this, opacity));
    opacity = value;
    emit canvas->layerChanged();
}

void ImageLayer::setImage(QImage value)
{
    image = std::move(value);
    if (!image.isNull())
        image.setColorCount(0);
}

int ImageLayer::index() const
{
    return canvas->layers().indexOf(this);
}

void ImageLayer::release()
{
    // The object may be gone after this, so callers must not touch it again.
    if (--m_refCount == 0)
        delete this;
}

} // namespace KV
