#pragma once

#include "kv/kvglobal.h"
#include "kv/cache/streamcache.h"

#include <QUndoCommand>

namespace KV {

class EditableAudioData;

// The base of the sample undo commands: a byte run of the sample's data at an offset, and
// one stream-cache item that holds the run's bytes while they are not in the sample.
class KV_EXPORT SampleUndoCommand : public QUndoCommand
{
public:
    ~SampleUndoCommand() override;

protected:
    SampleUndoCommand(unsigned offset, unsigned length, EditableAudioData& data);

    // The run's bytes moved out of the sample into the item (and its frames counted off).
    void takeOut();
    // The item's bytes put back into the sample at the offset (and its frames counted in).
    void putIn();
    // The item's bytes and the sample's run exchanged.
    void exchange();
    void store(const QByteArray& bytes);
    QByteArray stored() const;

    EditableAudioData& m_data;
    unsigned m_offset;
    unsigned m_length;
    unsigned m_frames; // whole frames of the run, by the frame size when the command was made

private:
    StreamCache::Item* m_item;
    // The bytes when the cache could not take them (a full disk): kept rather than lost.
    QByteArray m_unstored;
};

} // namespace KV
