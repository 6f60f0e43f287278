/*
 * Builds on the subclass's virtual count(), insert() and at(); itemAt() turns a negative index
 * into null before converting to unsigned.
 */
#include "sprites.h"

#include "kv/media/sprite.h"

namespace KV {

Sprite* Sprites::add(const QVariant& id, const QImage& image, ShareMode share)
{
    return insert(count(), id, image, share);
}

QAbstractItemModel* Sprites::model()
{
    return this;
}

PropertyItem* Sprites::itemAt(int index) const
{
    return index < 0 ? nullptr : at(unsigned(index));
}

} // namespace KV
