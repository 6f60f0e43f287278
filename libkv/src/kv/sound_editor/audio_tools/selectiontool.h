#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

namespace KV {

// Selects frames by dragging (leftwards too); Shift with Left or Right moves the end.
class KV_EXPORT SelectionTool : public AudioTool
{
    Q_OBJECT

public:
    using AudioTool::AudioTool;

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                      float value, QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint point, unsigned frame, float value,
                    QCursor& cursor) override;
};

} // namespace KV
