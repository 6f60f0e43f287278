/*
 * Borrows the selection to show the range being dragged. The press saves the real selection, moves
 * extend the temporary one, and the release turns it into an offset and a zoom before restoring
 * what was saved.
 */
#include "zoomtool.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"

#include <QCursor>

namespace KV {

void ZoomTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                            float value, QCursor& cursor)
{
    // Must come before select() below, which overwrites the selection.
    m_data.getSelection(m_from, m_to);
    AudioTool::mousePressed(modifiers, button, point, frame, value, cursor);
    m_data.select(frame, frame);
}

void ZoomTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point, unsigned frame,
                             float value, QCursor& cursor)
{
    AudioTool::mouseReleased(modifiers, button, point, frame, value, cursor);
    unsigned lo, hi;
    m_data.getSelection(lo, hi);
    // A click without a drag spans no frames: there is no zoom to take from it.
    if (lo < hi) {
        m_waveform.setOffset(lo);
        // Fits the range to the width: 200 frames on 800 pixels give 4 pixels per sample.
        m_waveform.setPixelsPerSample(double(m_waveform.screenWidth()) / (hi - lo));
    }
    m_data.select(m_from, m_to);
}

void ZoomTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned frame, float, QCursor& cursor)
{
    if (m_pressed)
        m_data.select(m_data.selectionStart(), frame);
    cursor.setShape(Qt::PointingHandCursor);
}

} // namespace KV
