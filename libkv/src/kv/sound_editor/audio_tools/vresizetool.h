#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

namespace KV {

// Scales the amplitude of the selected frames: previewed while dragging, applied on release.
class KV_EXPORT VResizeTool : public AudioTool
{
    Q_OBJECT

public:
    using AudioTool::AudioTool;

    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                      float value, QCursor& cursor) override;
    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                       float value, QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint point, unsigned frame, float value,
                    QCursor& cursor) override;

private:
    float m_pressValue = 0;
};

} // namespace KV
