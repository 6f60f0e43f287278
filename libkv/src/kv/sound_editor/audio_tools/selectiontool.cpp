/*
 * Keeps the selection's start as the anchor and moves its end, by mouse or keyboard. A press sets
 * both to the same frame; a drag to the left puts the end before the start, which AudioData
 * accepts.
 */
#include "selectiontool.h"
#include "kv/sound_editor/audiodata.h"

#include <QCursor>

namespace KV {

bool SelectionTool::keyPressed(Qt::KeyboardModifiers modifiers, int key)
{
    if (!(modifiers & Qt::ShiftModifier) || (key != Qt::Key_Left && key != Qt::Key_Right))
        return false;
    const unsigned end = m_data.selectionEnd();
    // At 0 the unsigned end must not wrap round; the upper limit is left to select().
    if (key == Qt::Key_Left)
        m_data.select(m_data.selectionStart(), end > 0 ? end - 1 : 0);
    else
        m_data.select(m_data.selectionStart(), end + 1);
    return true;
}

void SelectionTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                                 unsigned frame, float value, QCursor& cursor)
{
    AudioTool::mousePressed(modifiers, button, point, frame, value, cursor);
    m_data.select(frame, frame);
}

void SelectionTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned frame, float, QCursor& cursor)
{
    cursor.setShape(Qt::ArrowCursor);
    if (m_pressed)
        m_data.select(m_data.selectionStart(), frame);
}

} // namespace KV
