/*
 * Presents the palettes held in the sprite archive's content block as a list model and turns edits
 * of them into undo commands. Inserting, moving and removing only push a command on the archive;
 * row signals come from the begin and end pairs below, which bracket the change to the list. While
 * the archive is in a batch, setModified only notes that something changed, and palettesChanged
 * emits it later. The remap table is a separate model that affects lookups through remapped, not
 * the list itself.
 */
#include "mpalettes.h"

#include "media/mpalette.h"
#include "media/mremapmodel.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "media/paletteundocommand.h"
#include "kv/cache/crc.h"
#include "kv/cache/streamcache.h"

#include <cstring>

namespace {

KV::SubItem idFromVariant(const QVariant& id)
{
    // Accepts a text identifier, a map carrying the text under "Identifier", or a ready SubItem.
    // The result of parse is not passed on, so callers can't tell unreadable text from a valid
    // identifier.
    KV::SubItem item;
    if (id.type() == QVariant::String)
        KV::SubItem::parse(id.toString(), item);
    else if (id.type() == QVariant::Map)
        KV::SubItem::parse(id.toMap().value(QStringLiteral("Identifier")).toString(), item);
    else
        item = id.value<KV::SubItem>();
    return item;
}

} // namespace

MPalettes::MPalettes(MSprites* sprites) : m_sprites(sprites), m_remap(new MRemapModel)
{
}

MPalettes::~MPalettes()
{
    // The remap model is created without a QObject parent, so it has to be deleted here.
    delete m_remap;
}

int MPalettes::rowCount(const QModelIndex&) const
{
    return int(count());
}

QVariant MPalettes::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || unsigned(index.row()) >= count())
        return QVariant();
    const KV::SubItem id = palette(unsigned(index.row()))->subItem();
    return QStringLiteral("%1, %2").arg(id.group).arg(id.number);
}

unsigned MPalettes::count() const
{
    return unsigned(m_sprites->content()->palettes.size());
}

MPalette* MPalettes::palette(unsigned index) const
{
    // Positions past the end give null. Callers that dereference the result, such as compare, need
    // valid positions.
    return index < count() ? m_sprites->content()->palettes[int(index)] : nullptr;
}

KV::Palette* MPalettes::at(unsigned index) const
{
    return palette(index);
}

QAbstractItemModel* MPalettes::remapModel() const
{
    return m_remap;
}

KV::Sprites* MPalettes::sprites() const
{
    return m_sprites;
}

void MPalettes::beginChange()
{
    m_sprites->beginChange();
}

void MPalettes::endChange()
{
    m_sprites->endChange();
}

void MPalettes::move(unsigned from, unsigned to)
{
    if (from != to && from < count() && to < count())
        m_sprites->pushChange(new PaletteMove(from, to, m_sprites->content()));
}

void MPalettes::remove(unsigned index)
{
    if (index >= count())
        return;
    MPalette* target = palette(index);
    // The batch joins detaching the sprites and removing the palette into one change. Sprites let
    // go of the palette first, so none still points at it once it has left the list.
    beginChange();
    for (MSprite* sprite : qAsConst(m_sprites->content()->sprites))
        if (sprite->palette() == target)
            sprite->setPalette(nullptr);
    m_sprites->pushChange(new PaletteRemove(index, target, m_sprites->content()));
    endChange();
}

int MPalettes::compare(unsigned left, unsigned right) const
{
    const KV::SubItem a = palette(left)->subItem(), b = palette(right)->subItem();
    if (a.group == 1)
        return b.group == 1 ? a.number - b.number : -1;
    return a.group != b.group ? a.group - b.group : a.number - b.number;
}

KV::Palette* MPalettes::insert(unsigned index, const KV::RGBA* table, const QVariant& id, KV::ShareMode share)
{
    const KV::SubItem item = idFromVariant(id);
    return insertAt(index, table, share, item.group, item.number);
}

MPalette* MPalettes::find(const KV::RGBA* colors, unsigned before) const
{
    // The table must hold 256 colours of 4 bytes, 1024 bytes in all. Its checksum is computed once
    // and handed to the cache with the bytes for each comparison.
    const QByteArray bytes(reinterpret_cast<const char*>(colors), 1024);
    const unsigned crc = CRC32(bytes.constData(), bytes.size());
    for (unsigned i = 0; i < qMin(before, count()); ++i) {
        MPalette* candidate = palette(i);
        if (!candidate->isEmpty() && candidate->data()->item()->cache()->isEqual(candidate->data()->item(), bytes, crc))
            return candidate;
    }
    return nullptr;
}

MPalette* MPalettes::insertAt(unsigned index, const KV::RGBA* colors, KV::ShareMode share, int group, int number)
{
    // When sharing is allowed and equal colours already exist, that palette is returned: nothing
    // is inserted, and index, group and number are ignored.
    if (share != KV::NoShare)
        if (MPalette* found = find(colors, count()))
            return found;
    // A negative number asks for the one after the highest in the group: with 0 and 4 present the
    // new palette gets 5, and in a group without palettes it gets 0.
    if (number < 0) {
        number = -1;
        for (MPalette* p : qAsConst(m_sprites->content()->palettes))
            if (p->subItem().group == group)
                number = qMax(number, p->subItem().number);
        ++number;
    }
    // Finds the last entry from 254 down to 1 that differs from entry 255, which is taken as
    // filler. If that is entry 30 the palette counts as 32 colours; if it is entry 40, as 256.
    int highest = 0;
    for (int k = 254; k >= 1 && !highest; --k)
        if (std::memcmp(&colors[k], &colors[255], 4) != 0)
            highest = k;
    const quint16 colorCount = highest >= 31 ? 256 : 32;
    auto* data = new MPalette::Data(m_sprites->content()->cache->addItem(QVariant()));
    data->fromPalette(colors, true);
    auto* created = new MPalette(this, KV::SubItem{group, number}, colorCount, data);
    m_sprites->pushChange(new PaletteInsert(index, created, m_sprites->content()));
    return created;
}

MPalette* MPalettes::remapped(MPalette* palette) const
{
    if (!palette)
        return nullptr;
    const KV::SubItem target = m_remap->find(palette->subItem());
    if (target == palette->subItem())
        return palette;
    // The table is applied once, without following the destination's own row. If no palette has
    // the destination identifier, the original is kept.
    const int position = find(0, QVariant::fromValue(target));
    return position >= 0 ? this->palette(unsigned(position)) : palette;
}

void MPalettes::removeDuplicate()
{
    bool batch = false;
    // Walks from the end so that a removal doesn't shift the positions still to be visited.
    // Position 0 has nothing before it to repeat.
    for (int p = int(count()) - 1; p > 0; --p) {
        MPalette* candidate = palette(unsigned(p));
        if (!candidate->data() || candidate->subItem().group == 1)
            continue;
        // Two palettes sharing one data block are duplicates without looking at colours. Only when
        // that fails are the colours compared, and only with earlier positions, so the first of
        // equal palettes stays.
        bool duplicate = false;
        for (int q = 0; q < p && !duplicate; ++q)
            duplicate = palette(unsigned(q))->data() == candidate->data();
        KV::RGBA colours[256];
        if (!duplicate && candidate->colors(colours))
            duplicate = find(colours, unsigned(p)) != nullptr;
        if (!duplicate)
            continue;
        // The batch is opened at the first removal, so a run that finds nothing starts no change.
        if (!batch)
            beginChange();
        batch = true;
        remove(unsigned(p));
    }
    if (batch)
        endChange();
}

void MPalettes::clearUnused()
{
    bool batch = false;
    // Iterates over a copy of the list, because remove changes the live one.
    const QList<MPalette*> palettes = m_sprites->content()->palettes;
    for (MPalette* candidate : palettes) {
        // Palettes of group 1 are kept even when no sprite uses them.
        if (candidate->subItem().group == 1)
            continue;
        bool used = false;
        for (MSprite* sprite : qAsConst(m_sprites->content()->sprites))
            used = used || sprite->palette() == candidate;
        if (used)
            continue;
        if (!batch)
            beginChange();
        batch = true;
        // The position is looked up at this moment, since earlier removals have moved the later
        // palettes up.
        remove(candidate->index());
    }
    if (batch)
        endChange();
}

void MPalettes::clear()
{
    beginChange();
    // Removing from the last position down keeps the index stored in each command right for the
    // list at that moment.
    for (int i = int(count()) - 1; i >= 0; --i)
        m_sprites->pushChange(new PaletteRemove(unsigned(i), palette(unsigned(i)), m_sprites->content()));
    for (MSprite* sprite : qAsConst(m_sprites->content()->sprites))
        sprite->setPalette(nullptr);
    endChange();
    // Called after the batch has closed, so it emits at once unless an outer batch is still open.
    setModified(true);
}

int MPalettes::find(unsigned from, const QVariant& id) const
{
    // Text that doesn't parse gives -1, as does a start position past the end.
    KV::SubItem item;
    if (id.type() == QVariant::String) {
        if (!KV::SubItem::parse(id.toString(), item))
            return -1;
    } else {
        item = id.value<KV::SubItem>();
    }
    for (unsigned i = from; i < count(); ++i)
        if (palette(i)->subItem() == item)
            return int(i);
    return -1;
}

void MPalettes::beginInsert(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void MPalettes::endInsert()
{
    endInsertRows();
    setModified(true);
}

void MPalettes::beginRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void MPalettes::endRemove()
{
    endRemoveRows();
    setModified(true);
}

void MPalettes::beginMove(int from, int to)
{
    // Qt expects the target as a gap in the list before the move. Moving row 2 to 5 must therefore
    // announce 6, while moving 5 to 2 announces 2.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), from < to ? to + 1 : to);
}

void MPalettes::endMove()
{
    endMoveRows();
    setModified(false);
}

void MPalettes::setModified(bool modified)
{
    // Within a batch the flags only accumulate: one modifying change makes the whole batch count
    // as modified, even if a plain move follows.
    if (m_sprites->inBatch()) {
        m_modifiedPending = m_modifiedPending || modified;
        m_changePending = true;
        return;
    }
    m_sprites->checkErrors();
    emit m_sprites->changed(false);
    if (m_changePending)
        palettesChanged();
    emit changed(modified);
}

void MPalettes::palettesChanged()
{
    const bool modified = m_modifiedPending;
    // The flags are cleared before the signal, so a change begun by a receiver isn't wiped out
    // afterwards.
    m_changePending = m_modifiedPending = false;
    emit changed(modified);
}
