/*
 * Holds the new bytes until the first redo swaps them in; a second swap restores the old.
 */
#include "samplechange.h"

namespace KV {

SampleChange::SampleChange(unsigned offset, QByteArray bytes, EditableAudioData& data)
    : SampleUndoCommand(offset, unsigned(bytes.size()), data)
{
    store(bytes);
}

void SampleChange::undo()
{
    exchange();
}

void SampleChange::redo()
{
    exchange();
}

} // namespace KV
