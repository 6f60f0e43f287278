#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/editableaudiodata.h"

#include <QObject>
#include <QUndoStack>

namespace KV {

// The sample a sound view edits, a selection of its frames and the undo stack of its edits.
// The selection is kept as set (its start may lie after its end); getSelection orders it.
// An insertion point (start equal to end) may stand at any frame up to the frame count.
class KV_EXPORT AudioData : public QObject
{
    Q_OBJECT

public:
    AudioData();
    ~AudioData() override;

    // Takes a new sample: clears the undo history and resets the selection to 0...0.
    void setSample(const SoundSample& sample);
    const SoundSample& sample() const { return m_data.sample(); }
    // For tools that preview on the bytes themselves, without undo or signals.
    EditableAudioData& editableData() { return m_data; }
    QUndoStack* undoStack() { return &m_undo; }
    // bits * channels / 8 of the sample; 0 while there is none.
    unsigned frameSize() const { return m_frameSize; }
    // Whole frames the sample's data holds, at most its numSamples.
    unsigned frameCount() const;

    // Stores a selection clamped to the sample and emits selectionChanged with it.
    void select(unsigned a, unsigned b);
    unsigned selectionStart() const { return m_start; }
    unsigned selectionEnd() const { return m_end; }
    // The selection ordered: from <= to.
    void getSelection(unsigned int& from, unsigned int& to) const;
    // The bytes of the frames from...to - 1; empty for an insertion point.
    QByteArray selectedSamples() const;
    // Replaces the selected frames by bytes (whole frames; none deletes the selection)
    // through the undo stack and emits sampleChanged. False, nothing pushed, when bytes is
    // not a whole number of frames, is empty at an insertion point or no sample is set.
    bool changeSelectedSamples(const QByteArray& bytes);
    // Opens an undo macro: the changes until the undo stack's endMacro() undo as one.
    void beginChange();

signals:
    void sampleAboutToChange();
    void sampleChanged();
    void selectionChanged(unsigned start, unsigned end);

private:
    EditableAudioData m_data;
    // After m_data: its commands release their cache items before the cache goes.
    QUndoStack m_undo;
    unsigned m_frameSize = 0;
    unsigned m_start = 0;
    unsigned m_end = 0;
};

} // namespace KV
