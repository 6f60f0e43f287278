/*
 * Turns a horizontal drag over the selection into a longer or shorter selection. Moves set the
 * waveform's preview scale and leave the sound's bytes alone. The release works out the wanted
 * frame count, lets stretched() resample a copy of the selected frames and hands the result to
 * AudioData, which records it for undo.
 */
#include "hresizetool.h"
#include "kv/sound_editor/audiodata.h"
#include "kv/sound_editor/audiowaveform.h"
#include "kv/sound_editor/resample.h"

#include <QCursor>

#include <cmath>
#include <limits>

namespace KV {

void HResizeTool::mouseReleased(Qt::KeyboardModifiers modifiers, Qt::MouseButton button, QPoint point,
                                unsigned frame, float value, QCursor& cursor)
{
    unsigned from, to;
    m_data.getSelection(from, to);
    // Asked before the edit, which changes both the bytes and the selection.
    const bool wasSelected = isSelected(frame);
    if (m_pressed && from < to) {
        // With 100 frames selected, a drag from frame 50 to 80 asks for 130.
        const qint64 frames = qint64(to - from) + frame - m_pressFrame;
        // Taken before the reset below, as the new selection's length comes from it.
        const double scaleX = m_waveform.selectionScale().x();
        m_waveform.setSelectionScale(QPointF(1, 1));
        QByteArray bytes;
        if (stretched(from, to, frames, bytes)) {
            m_data.changeSelectedSamples(bytes);
            m_data.select(from, from + unsigned((to - from) * scaleX));
        }
        cursor.setShape(wasSelected ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    AudioTool::mouseReleased(modifiers, button, point, frame, value, cursor);
}

void HResizeTool::mouseMoved(Qt::KeyboardModifiers, QPoint, unsigned frame, float, QCursor& cursor)
{
    unsigned from, to;
    m_data.getSelection(from, to);
    if (m_pressed && from < to) {
        const double length = to - from;
        m_waveform.setSelectionScale(
            QPointF((length + qint64(frame) - qint64(m_pressFrame)) / length, m_waveform.selectionScale().y()));
        return;
    }
    cursor.setShape(isSelected(frame) ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

bool HResizeTool::stretched(unsigned from, unsigned to, qint64 frames, QByteArray& bytes) const
{
    // Empty bytes make changeSelectedSamples delete the selection.
    if (frames < 1) {
        bytes.clear();
        return true;
    }
    SoundSample sample;
    sample.info = m_data.sample().info;
    sample.info.numSamples = to - from;
    sample.data = m_data.selectedSamples();
    SampleInfo target = sample.info;
    // Resampling to a higher rate yields more frames: 100 frames at 44100 stretched to 150 give
    // 66150.5, rounded up to 66151. The surplus is cut off below. The rate is used for the
    // conversion alone; the edited sound keeps its own.
    const double rate = std::ceil(double(sample.info.rate) * double(frames) / (to - from) + 0.5);
    if (rate > std::numeric_limits<quint32>::max())
        return false;
    target.rate = quint32(rate);
    // Beyond the converter's range, or short of the frames asked for: the sound stays as it is.
    if (!resampleSound(sample, target) || sample.info.numSamples < frames)
        return false;
    bytes = sample.data.left(int(frames * m_data.frameSize()));
    return true;
}

} // namespace KV
