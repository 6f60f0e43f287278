/*
 * The bytes wait in the command until the first redo; undo takes them out again.
 */
#include "sampleinsert.h"

namespace KV {

SampleInsert::SampleInsert(unsigned offset, QByteArray bytes, EditableAudioData& data)
    : SampleUndoCommand(offset, unsigned(bytes.size()), data)
{
    store(bytes);
}

void SampleInsert::undo()
{
    takeOut();
}

void SampleInsert::redo()
{
    putIn();
}

} // namespace KV
