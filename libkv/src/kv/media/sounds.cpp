/*
 * Builds appending and item access on the count(), insert() and at() of the implementation.
 */
#include "sounds.h"

#include "kv/media/sound.h"

namespace KV {

Sound* Sounds::add(const QVariant& id, const SoundSample& sample)
{
    return insert(count(), id, sample);
}

QAbstractItemModel* Sounds::model()
{
    return this;
}

PropertyItem* Sounds::itemAt(int index) const
{
    // Checked before the cast, which would turn -1 into a huge index.
    return index < 0 ? nullptr : at(unsigned(index));
}

} // namespace KV
