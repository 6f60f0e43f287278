#pragma once

#include "kv/sound_editor/sampleundocommand.h"

namespace KV {

// Removes a run of bytes (whole frames) from the sample at a byte offset.
class KV_EXPORT SampleRemove : public SampleUndoCommand
{
public:
    SampleRemove(unsigned offset, unsigned length, EditableAudioData& data);

    void undo() override;
    void redo() override;
};

} // namespace KV
