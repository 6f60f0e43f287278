#pragma once

#include "kv/imageeditor/imagetool.h"

namespace KV {

class ImagePainter;

// Acts on release at the pressed point: the picker makes the index there the foreground
// (left button) or background (right button) colour.
class KV_EXPORT PickerTool : public ImageTool
{
public:
    explicit PickerTool(ImageCanvas* canvas, QWidget* widget = nullptr);

    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                       QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint widgetPoint, QPoint canvasPoint, QCursor& cursor) override;
    void renderCursor(QPainter& painter, QPoint point, double zoom) override;

    virtual void pick(ImagePainter* painter);

protected:
    // The pressed point lies on the active layer's image.
    bool pressedOnLayer() const;

    Qt::MouseButton m_button = Qt::NoButton;
};

} // namespace KV
