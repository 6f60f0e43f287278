/*
 * Applies and reverts changes to a palette list, one command class for each kind of change.
 * Insertion and removal share the same two steps in opposite roles, while the other commands keep
 * an old and a new state and apply one of them. Row changes are bracketed by the list's begin and
 * end calls.
 */
#include "paletteundocommand.h"

#include "mpalettes.h"
#include "progressivedeleter.h"

// With 3 palettes, position 9 becomes 3, which is the row the palette then occupies.
PaletteInsert::PaletteInsert(unsigned position, MPalette* palette, MSprites::Data* data)
    : m_position(qMin(position, unsigned(data->palettes.size()))), m_palette(palette), m_data(data)
{
    ++palette->m_holders;
}

PaletteInsert::~PaletteInsert()
{
    // Several commands may hold one palette. It goes only with the last of them, and only if the
    // list does not contain it.
    if (--m_palette->m_holders == 0 && !m_data->palettes.contains(m_palette))
        KV::ProgressiveDeleter::enqueue(static_cast<KV::ProgressiveDeleter::Object*>(m_palette), m_data);
}

void PaletteInsert::insert()
{
    MPalettes* list = m_data->owner->paletteList();
    const int position = int(qMin(m_position, unsigned(m_data->palettes.size())));
    list->beginInsert(position, position);
    m_data->palettes.insert(position, m_palette);
    list->endInsert();
}

void PaletteInsert::take()
{
    if (m_position >= unsigned(m_data->palettes.size()))
        return;
    MPalettes* list = m_data->owner->paletteList();
    list->beginRemove(int(m_position), int(m_position));
    m_data->palettes.removeAt(int(m_position));
    list->endRemove();
}

void PaletteInsert::undo()
{
    take();
}

void PaletteInsert::redo()
{
    insert();
}

PaletteMove::PaletteMove(unsigned from, unsigned to, MSprites::Data* data) : m_from(from), m_to(to), m_data(data)
{
}

void PaletteMove::moveRow(unsigned from, unsigned to)
{
    MPalettes* list = m_data->owner->paletteList();
    list->beginMove(int(from), int(to));
    m_data->palettes.move(int(from), int(to));
    list->endMove();
}

PaletteChangeInfo::PaletteChangeInfo(MPalette* palette, KV::SubItem id, quint16 count)
    : m_palette(palette), m_oldId(palette->subItem()), m_newId(id), m_oldCount(palette->colorCount()),
      m_newCount(count)
{
}

void PaletteChangeInfo::apply(KV::SubItem id, quint16 count)
{
    m_palette->changeInfo(id, count);
    m_palette->list()->setModified(false);
}

PaletteSetData::PaletteSetData(MPalette* palette, MPalette::Data* newData)
    : m_palette(palette), m_new(newData), m_old(palette->data())
{
    // This count keeps the old data alive for undo after redo has released the palette's own.
    if (m_old)
        m_old->addRef();
}

PaletteSetData::~PaletteSetData()
{
    MSprites::Data* data = m_palette->list()->archive()->content();
    if (m_old)
        KV::ProgressiveDeleter::enqueue(static_cast<KV::Object*>(m_old), data);
    KV::ProgressiveDeleter::enqueue(static_cast<KV::Object*>(m_new), data);
}

void PaletteSetData::apply(MPalette::Data* data)
{
    // Counting before releasing matters when both are the same data: the other order could drop
    // its last count.
    if (data)
        data->addRef();
    if (m_palette->m_data)
        m_palette->m_data->release();
    m_palette->m_data = data;
    m_palette->list()->setModified(false);
}

PaletteChangeData::PaletteChangeData(MPalette* palette, const KV::RGBA* colors) : m_palette(palette)
{
    palette->colors(m_old);
    // The caller must supply 256 colours, whatever count the palette uses.
    std::copy(colors, colors + 256, m_new);
}

void PaletteChangeData::apply(const KV::RGBA* colors)
{
    m_palette->data()->fromPalette(colors, true);
    m_palette->list()->setModified(false);
}
