/*
 * Turns a vertical drag into an amplitude factor for the selected frames. The press stores the
 * value under the cursor, moves show the factor through the waveform's preview scale, and the
 * release applies it to a copy of the bytes and passes that to AudioData as one change.
 */
#include "vresizetool.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"
#include "kv/sound_editor/resample.h"

#include <QCursor>

namespace KV {

void VResizeTool::mousePressed(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                               unsigned frame, float value, QCursor& cursor)
{
    AudioTool::mousePressed(modifiers, button, point, frame, value, cursor);
    m_pressValue = value;
}

void VResizeTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                                unsigned frame, float value, QCursor& cursor)
{
    unsigned from, to;
    m_data.getSelection(from, to);
    if (m_pressed && from < to) {
        // A drag from 0.2 to 0.7 gives 1.5. One full unit downwards gives 0, and further down the
        // factor turns negative, which inverts the wave.
        const float factor = value - m_pressValue + 1;
        const QByteArray source = m_data.selectedSamples();
        QByteArray scaled(source.size(), '\0');
        const unsigned width = m_data.sample().info.bits / 8;
        // Steps through single channel values, not frames. A width of 0 would never advance, hence
        // the test.
        for (int i = 0; width > 0 && i + int(width) <= source.size(); i += int(width))
            scaleSample(scaled.data() + i, source.constData() + i, factor, m_data.sample().info.bits);
        m_data.changeSelectedSamples(scaled);
        cursor.setShape(isSelected(frame) ? Qt::SizeVerCursor : Qt::ArrowCursor);
        // The bytes now carry the factor; a scale left in place would apply it again when drawing.
        m_waveform.setSelectionScale(QPointF(1, 1));
    }
    AudioTool::mouseReleased(modifiers, button, point, frame, value, cursor);
}

void VResizeTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned frame, float value, QCursor& cursor)
{
    unsigned from, to;
    m_data.getSelection(from, to);
    if (m_pressed && from < to) {
        m_waveform.setSelectionScale(QPointF(m_waveform.selectionScale().x(), value - m_pressValue + 1));
        return;
    }
    cursor.setShape(isSelected(frame) ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

} // namespace KV
