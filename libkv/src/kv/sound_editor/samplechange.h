#pragma once

#include "kv/sound_editor/sampleundocommand.h"

namespace KV {

// Overwrites a run of the sample's bytes at a byte offset; undo and redo exchange the two.
class KV_EXPORT SampleChange : public SampleUndoCommand
{
public:
    SampleChange(unsigned offset, QByteArray bytes, EditableAudioData& data);

    void undo() override;
    void redo() override;
};

} // namespace KV
