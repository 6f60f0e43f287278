/*
 * Pans the waveform by setting its first visible frame. The press records the offset, and moves
 * work from that record and the press point, so rounding does not add up during a drag.
 */
#include "movetool.h"
#include "kv/sound_editor/audiowaveform.h"

#include <QCursor>

#include <algorithm>
#include <cmath>

namespace KV {

void MoveTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                            float value, QCursor& cursor)
{
    AudioTool::mousePressed(modifiers, button, point, frame, value, cursor);
    cursor.setShape(Qt::ClosedHandCursor);
    m_pressOffset = m_waveform.offset();
}

void MoveTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                             float value, QCursor& cursor)
{
    AudioTool::mouseReleased(modifiers, button, point, frame, value, cursor);
    cursor.setShape(Qt::OpenHandCursor);
}

void MoveTool::mouseMoved(Qt::KeyboardModifiers, QPoint point, unsigned, float, QCursor& cursor)
{
    if (!m_pressed) {
        cursor.setShape(Qt::OpenHandCursor);
        return;
    }
    // Dragging right shows earlier frames: 30 pixels at 10 samples per pixel take offset 1000 to
    // 700. The floor at 0 keeps a negative value out of the unsigned cast.
    const double shift = std::round((point.x() - m_pressPoint.x()) * m_waveform.samplesPerPixel());
    m_waveform.setOffset(unsigned(std::max(double(m_pressOffset) - shift, 0.0)));
    cursor.setShape(Qt::ClosedHandCursor);
}

} // namespace KV
