#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

namespace KV {

// Zooms the view to the frames dragged over; the selection stays what it was.
class KV_EXPORT ZoomTool : public AudioTool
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
    unsigned m_from = 0;
    unsigned m_to = 0;
};

} // namespace KV
