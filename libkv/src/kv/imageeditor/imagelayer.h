#pragma once

#include "kv/kvglobal.h"
#include "kv/core/rgba.h"
#include "kv/image/imageprocessing.h"
#include "kv/imageeditor/imagecanvas.h"

#include <QImage>
#include <QPainter>
#include <QString>

namespace KV {

class ImagePalette;

// A reference-counted layer of a canvas: created with one reference, deleted by the release
// of the last one. Its image has the canvas size and format and no colour table.
class KV_EXPORT ImageLayer
{
public:
    explicit ImageLayer(ImageCanvas* canvas);
    virtual ~ImageLayer();
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

    // A copy with one reference, in no list.
    virtual ImageLayer* duplicate() const = 0;
    // Sets the painter's composition mode and opacity.
    virtual void render(QPainter& painter);
    // Indexed canvas only: each index becomes the new palette's entry nearest to its old colour.
    virtual void changePalette(RGBA (&oldPalette)[256], RGBA (&newPalette)[256]) = 0;
    virtual void flip(bool horizontal, bool vertical) = 0;
    virtual void rotate(float angle, unsigned int fill, ImageResizeFilter filter) = 0;
    // Places the image at `offset` in the new size (x <= -65536 centres it) over `fill`.
    virtual void resize(const QSize& size, QPoint offset, unsigned int fill) = 0;
    virtual void resize(const QSize& size, ImageResizeFilter filter) = 0;
    virtual void reformat(ImageCanvas::Format format, ImagePalette* palette) = 0;
    // The bounding rectangle of the non-background pixels; invalid without content.
    virtual QRect cropRect() = 0;

    void setVisible(bool visible);
    void setName(const QString& name, bool undoable);
    void setBlendMode(QPainter::CompositionMode mode, bool undoable);
    void setOpacity(double opacity, bool undoable);
    // No undo step and no signal: callers record changing() first.
    void setImage(QImage image);
    // The row in the canvas's list, or -1.
    int index() const;

    void addRef() { ++m_refCount; }
    void release();

    ImageCanvas* const canvas;
    bool visible = true;
    QString name;
    QPainter::CompositionMode blendMode = QPainter::CompositionMode_SourceOver;
    double opacity = 1.0;
    QImage image;

private:
    int m_refCount = 1;
};

} // namespace KV
