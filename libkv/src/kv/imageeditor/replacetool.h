#pragma once

#include "kv/imageeditor/basepentool.h"

namespace KV {

class PaletteRemapWidget;

// The remap pen: strokes turn each pair's source index into its target (left button) or
// back (other buttons); Shift-click picks the current pair's source or target.
class KV_EXPORT ReplaceTool : public BasePenTool
{
    Q_OBJECT
public:
    explicit ReplaceTool(ImageCanvas* canvas);

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                      QCursor& cursor) override;
    bool colorClicked(bool rightButton, unsigned char index) override;
    void doDraw(const QPoint& point, ImagePainter* painter) override;

    PaletteRemapWidget* remapWidget() const { return m_remapWidget; }

public slots:
    void palChanged();

private:
    PaletteRemapWidget* m_remapWidget;
};

} // namespace KV
