/*
 * Moves the selected block in two ways that meet in move(). A drag rearranges the sample's bytes
 * directly for display, starting from the copy taken at the press; the release puts that copy back
 * and repeats the move through the undo stack. A key press goes straight to move() with a start
 * one frame away.
 */
#include "selectionmovetool.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"

#include <QCursor>

#include <algorithm>

namespace KV {

SelectionMoveTool::SelectionMoveTool(AudioData& data, AudioWaveform& waveform)
    : AudioTool(data, waveform)
    , m_bytes(data.sample().data)
    , m_start(data.selectionStart())
    , m_end(data.selectionEnd())
{
}

bool SelectionMoveTool::keyPressed(Qt::KeyboardModifiers modifiers, int key)
{
    if (!(modifiers & Qt::ShiftModifier) || (key != Qt::Key_Left && key != Qt::Key_Right))
        return false;
    // The block is the selection as it stands, which other tools may have changed.
    m_data.getSelection(m_start, m_end);
    if (m_start == m_end)
        return false;
    // Signed, so that Left at frame 0 gives -1, which move() limits to 0.
    move(key == Qt::Key_Left ? int(m_start) - 1 : int(m_start) + 1);
    return true;
}

void SelectionMoveTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                                     unsigned frame, float value, QCursor& cursor)
{
    AudioTool::mousePressed(modifiers, button, point, frame, value, cursor);
    // Both the preview and its undoing start from this copy, so it must be taken before the first
    // move.
    m_bytes = m_data.sample().data;
    m_data.getSelection(m_start, m_end);
}

void SelectionMoveTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                                      unsigned frame, float value, QCursor& cursor)
{
    AudioTool::mouseReleased(modifiers, button, point, frame, value, cursor);
    // Only a drag moves: a plain click leaves the block where it is, however the selection
    // was made.
    if (m_start != m_end && m_previewing)
        move(int(m_data.selectionStart()));
}

void SelectionMoveTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned frame, float, QCursor& cursor)
{
    if (!m_pressed || m_start == m_end) {
        cursor.setShape(isSelected(frame) ? Qt::SizeAllCursor : Qt::ArrowCursor);
        return;
    }
    // The block shifts by the distance dragged, wherever in it the press was: block at 100, press
    // at 120, cursor at 150 gives 130.
    const qint64 t = qint64(frame) + m_start - m_pressFrame;
    preview(unsigned(std::clamp<qint64>(t, 0, lastStart())));
}

unsigned SelectionMoveTool::lastStart() const
{
    return m_data.frameCount() - std::min(m_data.frameCount(), m_end - m_start);
}

// Rotates the stretch between the old and new place, so the frames passed over close the gap. With
// frames ABCDE and block BC, t = 2 gives ADBCE and t = 0 gives BCADE.
void SelectionMoveTool::preview(unsigned t)
{
    // Always from the bytes of the press, so that the block moves once whatever the path.
    QByteArray& bytes = m_data.editableData().sample().data;
    bytes = m_bytes;
    const unsigned s = m_data.frameSize();
    // data() detaches the array from m_bytes, which keeps the original order.
    char* p = bytes.data();
    if (t < m_start)
        std::rotate(p + size_t(t) * s, p + size_t(m_start) * s, p + size_t(m_end) * s);
    else if (t > m_start)
        std::rotate(p + size_t(m_start) * s, p + size_t(m_end) * s, p + size_t(t + m_end - m_start) * s);
    m_previewing = true;
    m_data.select(t, t + m_end - m_start);
    m_waveform.update();
}

void SelectionMoveTool::endPreview()
{
    if (!m_previewing)
        return;
    m_data.editableData().sample().data = m_bytes;
    m_previewing = false;
}

// Removes the block and inserts it again at the target, as one undo step.
void SelectionMoveTool::move(int t)
{
    // The original bytes must be back before commands are pushed, or they would work on the
    // preview's order.
    endPreview();
    const unsigned length = m_end - m_start;
    const unsigned target = unsigned(std::clamp<qint64>(t, 0, lastStart()));
    // Nothing to undo, but a preview may have moved the selection and the drawing.
    if (target == m_start) {
        m_data.select(m_start, m_end);
        m_waveform.update();
        return;
    }
    m_data.beginChange();
    m_data.select(m_start, m_end);
    const QByteArray block = m_data.selectedSamples();
    m_data.changeSelectedSamples(QByteArray());
    // The sound is now shorter by the block; lastStart() allowed for that, so select() does not
    // shift the target.
    m_data.select(target, target);
    m_data.changeSelectedSamples(block);
    m_data.undoStack()->endMacro();
    m_data.select(target, target + length);
    m_start = target;
    m_end = target + length;
}

} // namespace KV
