#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

namespace KV {

// Stretches the selected frames in time: previewed while dragging, resampled on release.
class KV_EXPORT HResizeTool : public AudioTool
{
    Q_OBJECT

public:
    using AudioTool::AudioTool;

    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                       float value, QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint point, unsigned frame, float value,
                    QCursor& cursor) override;

private:
    // The selection's frames stretched to `frames` frames; false when the conversion cannot
    // give them.
    bool stretched(unsigned from, unsigned to, qint64 frames, QByteArray& bytes) const;
};

} // namespace KV
