/*
 * Gives sound tools their default input handling: a press records where it began, a release ends
 * it, and keys and moves do nothing.
 */
#include "audiotool.h"
#include "kv/sound_editor/audiodata.h"

namespace KV {

AudioTool::AudioTool(AudioData& data, AudioWaveform& waveform)
    : m_data(data)
    , m_waveform(waveform)
{
}

bool AudioTool::keyPressed(Qt::KeyboardModifiers, int)
{
    return false;
}

void AudioTool::mousePressed(Qt::KeyboardModifiers, Qt::MouseButton, QPoint point, unsigned frame, float, QCursor&)
{
    m_pressed = true;
    m_pressPoint = point;
    m_pressFrame = frame;
}

void AudioTool::mouseReleased(Qt::KeyboardModifiers, Qt::MouseButton, QPoint, unsigned, float, QCursor&)
{
    // The press point and frame keep their values until the next press.
    m_pressed = false;
}

void AudioTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned, float, QCursor&) {}

bool AudioTool::isSelected(unsigned frame) const
{
    unsigned from, to;
    m_data.getSelection(from, to);
    // A selection of 10 to 20 holds frame 10 but not 20; equal ends hold none.
    return from <= frame && frame < to;
}

} // namespace KV
