/*
 * Applies and reverts the edits of a sprite archive: the properties of one sprite, or the pixels
 * of a block that several sprites may share. A command holds both the old and the new state from
 * construction on; redo and undo put one of them in place and then notify the archive. Runs of
 * small property edits are merged into one undo step.
 */
#include "spriteundocommand.h"

#include "kv/core/progressivedeleter.h"
#include "kv/cache/streamcache.h"

void SpriteUndoCommand::notify(MSprites::Data* data)
{
    if (data->batches.isEmpty())
        data->owner->notifyChanged();
}

SpriteChangeInfo::SpriteChangeInfo(MSprite* sprite, const MSprite::Properties& properties, MSprites::Data* data)
    : SpriteUndoCommand(data), m_sprite(sprite), m_old(sprite->properties()), m_new(properties),
      m_created(QDateTime::currentDateTime())
{
}

void SpriteChangeInfo::undo()
{
    m_sprite->m_properties = m_old;
    notify();
}

void SpriteChangeInfo::redo()
{
    m_sprite->m_properties = m_new;
    notify();
}

namespace {

// Typing or deleting one last character, or one spin step.
bool oneStep(qint32 v, qint32 w)
{
    const QString a = QString::number(v), b = QString::number(w);
    return w == v + 1 || v == w + 1 || (b.size() == a.size() + 1 && b.startsWith(a))
           || (a.size() == b.size() + 1 && a.startsWith(b));
}

bool oneCharacter(const QString& a, const QString& b)
{
    return (b.size() == a.size() + 1 && b.startsWith(a)) || (a.size() == b.size() + 1 && a.startsWith(b));
}

} // namespace

bool SpriteChangeInfo::mergeWith(const QUndoCommand* command)
{
    auto* other = static_cast<const SpriteChangeInfo*>(command);
    if (other->id() != id() || other->m_sprite != m_sprite || m_created.secsTo(other->m_created) > 5)
        return false;
    const MSprite::Properties& a = m_new;
    const MSprite::Properties& b = other->m_new;
    if (a.palette != b.palette || a.flags != b.flags)
        return false;
    // Each comparison adds 0 or 1, so only a single changed field passes; an unchanged record, or
    // a change of both x and y, ends the run.
    const int differences = (a.group != b.group) + (a.index != b.index) + (a.x != b.x) + (a.y != b.y) + (a.name != b.name);
    if (differences != 1)
        return false;
    const bool step = a.group != b.group ? oneStep(a.group, b.group)
                      : a.index != b.index ? oneStep(a.index, b.index)
                      : a.x != b.x         ? oneStep(a.x, b.x)
                      : a.y != b.y         ? oneStep(a.y, b.y)
                                           : oneCharacter(a.name, b.name);
    if (!step)
        return false;
    // m_old is kept, so undo returns to the properties from before the first edit of the run.
    m_new = b;
    return true;
}

SpriteChangeData::SpriteChangeData(MSprite* sprite, const QImage& image, MSprites::Data* data)
    : SpriteUndoCommand(data), m_block(sprite->data()),
      m_newInfo{quint16(image.width()), quint16(image.height()), image.format()},
      m_oldInfo(sprite->imageInformation()), m_newItem(data->cache->addItem(QVariant()))
{
    // Copies whole rows including their padding: an 8-bit image 5 pixels wide, with QImage's usual
    // 4-byte row alignment, takes 8 bytes a row. The copy does not depend on the image's lifetime.
    m_newItem->setRawData(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                     int(image.bytesPerLine() * image.height())),
                          0, &m_block->info, 0);
    // When the block held no pixels before the edit, m_oldItem stays null and undo swaps null back
    // in.
    if (m_block->holdsPixels()) {
        m_oldItem = m_block->item();
        m_oldItem->addRef();
    }
    m_block->addRef();
}

SpriteChangeData::~SpriteChangeData()
{
    if (m_oldItem)
        m_oldItem->release();
    m_newItem->release();
    KV::ProgressiveDeleter::enqueue(static_cast<KV::Object*>(m_block), m_data);
}

void SpriteChangeData::apply(KV::ImageInfo info, KV::StreamCache::Item* item)
{
    m_block->info = info;
    m_block->itemSwap(item);
    // Comes last, when size, format and pixels all belong to the same state.
    m_block->refreshTexture();
    notify();
}
