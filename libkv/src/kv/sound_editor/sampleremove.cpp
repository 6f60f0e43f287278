/*
 * Nothing is stored until the first redo, when takeOut saves the removed bytes.
 */
#include "sampleremove.h"

namespace KV {

SampleRemove::SampleRemove(unsigned offset, unsigned length, EditableAudioData& data)
    : SampleUndoCommand(offset, length, data)
{
}

void SampleRemove::undo()
{
    putIn();
}

void SampleRemove::redo()
{
    takeOut();
}

} // namespace KV
