#pragma once

#include "kv/imageeditor/pickertool.h"

class QCheckBox;

namespace KV {

// The paint bucket: fills with the foreground colour from the clicked pixel, one undo step
// per fill, whatever the button.
class KV_EXPORT FloodFillTool : public PickerTool
{
    Q_OBJECT
public:
    explicit FloodFillTool(ImageCanvas* canvas);

    void pick(ImagePainter* painter) override;

    QCheckBox* contiguousBox() const { return m_contiguousBox; }

private:
    QCheckBox* m_contiguousBox;
};

} // namespace KV
