#pragma once

#include "kv/sound_editor/sampleundocommand.h"

namespace KV {

// Inserts bytes (whole frames) into the sample at a byte offset.
class KV_EXPORT SampleInsert : public SampleUndoCommand
{
public:
    SampleInsert(unsigned offset, QByteArray bytes, EditableAudioData& data);

    void undo() override;
    void redo() override;
};

} // namespace KV
