#pragma once

#include "kv/sound_editor/audio_tools/audiotool.h"

#include <QByteArray>

namespace KV {

// Moves the selected frames to another place by dragging (shown live, one undo step on
// release) or with Shift and Left or Right by one frame.
class KV_EXPORT SelectionMoveTool : public AudioTool
{
    Q_OBJECT

public:
    SelectionMoveTool(AudioData& data, AudioWaveform& waveform);

    bool keyPressed(Qt::KeyboardModifiers modifiers, int key) override;
    void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                      float value, QCursor& cursor) override;
    void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                       float value, QCursor& cursor) override;
    void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint point, unsigned frame, float value,
                    QCursor& cursor) override;

    // Moves the block to start at frame t, limited so that it stays whole inside the sound.
    void move(int t);

private:
    // The frame the block may start at, at most: the frames after it must hold it.
    unsigned lastStart() const;
    void preview(unsigned t);
    void endPreview();

    QByteArray m_bytes; // the sample's bytes before the preview
    bool m_previewing = false;
    unsigned m_start;
    unsigned m_end;
};

} // namespace KV
