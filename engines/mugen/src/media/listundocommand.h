#pragma once

#include "media/mpalette.h"
#include "media/mpalettes.h"
#include "media/msprite.h"
#include "media/msprites.h"
#include "media/spriteundocommand.h"

#include "kv/core/progressivedeleter.h"

// Inserting, removing and moving one entry of a list of a sprite archive's data block. Rows
// names the list and the model that announces its rows:
//   using Item = ...;                            the entry type (with a holder count)
//   static QList<Item*>& list(MSprites::Data*);  the list in the data block
//   static auto* rows(MSprites::Data*);          begin/endInsert, begin/endRemove, begin/endMove
template <typename Rows>
class ListInsert : public SpriteUndoCommand
{
public:
    using Item = typename Rows::Item;

    // Positions past the end append: the position is clamped here, so undo finds the entry.
    ListInsert(unsigned position, Item* item, MSprites::Data* data)
        : SpriteUndoCommand(data), m_position(qMin(position, unsigned(Rows::list(data).size()))), m_item(item)
    {
        ++item->m_holders;
    }
    // The last command holding an entry that is out of the list hands it to the deferred deleter.
    ~ListInsert() override
    {
        if (--m_item->m_holders == 0 && !Rows::list(m_data).contains(m_item))
            KV::ProgressiveDeleter::enqueue(static_cast<KV::ProgressiveDeleter::Object*>(m_item), m_data);
    }
    void undo() override { take(); }
    void redo() override { insert(); }

protected:
    void insert()
    {
        QList<Item*>& list = Rows::list(m_data);
        const int position = int(qMin(m_position, unsigned(list.size())));
        auto* rows = Rows::rows(m_data);
        rows->beginInsert(position, position);
        list.insert(position, m_item);
        rows->endInsert();
    }
    void take()
    {
        QList<Item*>& list = Rows::list(m_data);
        if (m_position >= unsigned(list.size()))
            return;
        auto* rows = Rows::rows(m_data);
        rows->beginRemove(int(m_position), int(m_position));
        list.removeAt(int(m_position));
        rows->endRemove();
    }

private:
    unsigned m_position;
    Item* m_item;
};

template <typename Rows>
class ListRemove : public ListInsert<Rows>
{
public:
    using ListInsert<Rows>::ListInsert;
    void undo() override { this->insert(); }
    void redo() override { this->take(); }
};

template <typename Rows>
class ListMove : public SpriteUndoCommand
{
public:
    ListMove(unsigned from, unsigned to, MSprites::Data* data) : SpriteUndoCommand(data), m_from(from), m_to(to) {}
    void undo() override { moveRow(m_to, m_from); }
    void redo() override { moveRow(m_from, m_to); }

private:
    void moveRow(unsigned from, unsigned to)
    {
        auto* rows = Rows::rows(m_data);
        rows->beginMove(int(from), int(to));
        Rows::list(m_data).move(int(from), int(to));
        rows->endMove();
    }

    unsigned m_from;
    unsigned m_to;
};

struct SpriteRows
{
    using Item = MSprite;
    static QList<MSprite*>& list(MSprites::Data* data) { return data->sprites; }
    static MSprites* rows(MSprites::Data* data) { return data->owner; }
};

struct PaletteRows
{
    using Item = MPalette;
    static QList<MPalette*>& list(MSprites::Data* data) { return data->palettes; }
    static MPalettes* rows(MSprites::Data* data) { return data->owner->paletteList(); }
};

using SpriteInsert = ListInsert<SpriteRows>;
using SpriteRemove = ListRemove<SpriteRows>;
using SpriteMove = ListMove<SpriteRows>;
using PaletteInsert = ListInsert<PaletteRows>;
using PaletteRemove = ListRemove<PaletteRows>;
using PaletteMove = ListMove<PaletteRows>;
