#pragma once

#include "kv/imageeditor/pickertool.h"

class QCheckBox;

namespace KV {

// Selects the region a fill from the clicked pixel would cover: Shift adds it, Alt removes
// it, the right button takes everything else instead.
class KV_EXPORT MagicWandTool : public PickerTool
{
    Q_OBJECT
public:
    explicit MagicWandTool(ImageCanvas* canvas);

    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint widgetPoint, QPoint canvasPoint,
                       QCursor& cursor) override;
    void pick(ImagePainter* painter) override;

    QCheckBox* contiguousBox() const { return m_contiguousBox; }

private:
    QCheckBox* m_contiguousBox;
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace KV
