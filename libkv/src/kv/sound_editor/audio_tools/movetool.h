/*
 * Declares the panning tool, which keeps one value of its own between the press and the moves that
 * follow it.
 */
#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

namespace KV {

// Pans the view by dragging.
class KV_EXPORT MoveTool : public AudioTool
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
    // First visible frame at the press; drags are measured from it, not from the current offset.
    unsigned m_pressOffset = 0;
};

} // namespace KV
