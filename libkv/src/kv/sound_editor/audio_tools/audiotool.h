#pragma once

#include "kv/kvglobal.h"

#include <QObject>
#include <QPoint>

class QCursor;

namespace KV {

class AudioData;
class AudioWaveform;

// What the sample widget hands its mouse and keys to. The frame is the one under the
// pointer, limited to the sound; the value the amplitude under it in the band where the
// button went down. A tool sets the cursor it wants shown.
class KV_EXPORT AudioTool : public QObject
{
    Q_OBJECT

public:
    AudioTool(AudioData& data, AudioWaveform& waveform);

    // True when the key was used.
    virtual bool keyPressed(Qt::KeyboardModifiers modifiers, int key);
    virtual void mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                              unsigned frame, float value, QCursor& cursor);
    virtual void mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                               unsigned frame, float value, QCursor& cursor);
    virtual void mouseMoved(Qt::KeyboardModifiers modifiers, QPoint point, unsigned frame, float value,
                            QCursor& cursor);

    bool isPressed() const { return m_pressed; }

protected:
    // Whether the frame lies in the ordered selection: from <= frame < to.
    bool isSelected(unsigned frame) const;

    AudioData& m_data;
    AudioWaveform& m_waveform;
    bool m_pressed = false;
    QPoint m_pressPoint;
    unsigned m_pressFrame = 0;
};

} // namespace KV
