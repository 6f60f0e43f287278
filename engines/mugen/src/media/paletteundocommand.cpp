/*
 * Undo commands that change a palette's numbers and colour count, or its colours. Both write
 * through to the palette or its shared data and then report to the list. The colour command holds
 * a count on its old and new cache items, so either stays available however often undo and redo
 * alternate.
 */
#include "paletteundocommand.h"

#include "media/mpalettes.h"
#include "kv/core/progressivedeleter.h"
#include "kv/core/rgba.h"
#include "kv/cache/streamcache.h"

PaletteChangeInfo::PaletteChangeInfo(MPalette* palette, KV::SubItem id, quint16 count, MSprites::Data* data)
    : SpriteUndoCommand(data), m_palette(palette), m_oldId(palette->subItem()), m_newId(id),
      m_oldCount(palette->colorCount()), m_newCount(count)
{
}

void PaletteChangeInfo::apply(KV::SubItem id, quint16 count)
{
    m_palette->changeInfo(id, count);
    m_palette->list()->setModified(false);
}

PaletteChangeData::PaletteChangeData(MPalette* palette, const KV::RGBA* colors, MSprites::Data* data)
    : SpriteUndoCommand(data), m_palette(palette), m_newItem(data->cache->addItem(QVariant()))
{
    // 256 colours of 4 bytes each give the 1024 bytes.
    m_newItem->setRawData(QByteArray(reinterpret_cast<const char*>(colors), 1024), 0, nullptr, 0);
    KV::StreamCache::Item* current = palette->data()->item();
    if (current && current->size() != 0) {
        m_oldItem = current;
        m_oldItem->addRef();
    }
}

PaletteChangeData::~PaletteChangeData()
{
    if (m_oldItem)
        m_oldItem->release();
    m_newItem->release();
}

void PaletteChangeData::apply(KV::StreamCache::Item* item)
{
    MPalette::Data* data = m_palette->data();
    // The swap comes first because toPalette below reads the colours back from the data's current
    // item.
    data->itemSwap(item);
    if (item) {
        KV::RGBA colours[256];
        data->toPalette(colours);
        data->texture.fromPalette(colours);
    } else {
        data->texture.reset();
    }
    m_palette->list()->setModified(false);
}
