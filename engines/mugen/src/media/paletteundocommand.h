#pragma once

#include "media/listundocommand.h"

// The undo commands of a palette list besides insert, remove and move (listundocommand.h);
// they notify through the list's change reporting.
class PaletteChangeInfo : public SpriteUndoCommand
{
public:
    PaletteChangeInfo(MPalette* palette, KV::SubItem id, quint16 count, MSprites::Data* data);
    void undo() override { apply(m_oldId, m_oldCount); }
    void redo() override { apply(m_newId, m_newCount); }

private:
    void apply(KV::SubItem id, quint16 count);
    MPalette* m_palette;
    KV::SubItem m_oldId, m_newId;
    quint16 m_oldCount, m_newCount;
};

struct PaletteBlocks
{
    using Command = SpriteUndoCommand;
    using Holder = MPalette;
    using Block = MPalette::Data;
    using Content = MSprites::Data;
    static void changed(MPalette* palette, MSprites::Data*) { palette->list()->setModified(false); }
};
using PaletteSetData = SetDataCommand<PaletteBlocks>;

// Changes the colours of a palette's data, and so of every instance: the new colours go into
// a fresh item of the archive's cache, and the data swaps between it and its old item.
class PaletteChangeData : public SpriteUndoCommand
{
public:
    PaletteChangeData(MPalette* palette, const KV::RGBA* colors, MSprites::Data* data);
    ~PaletteChangeData() override;
    void undo() override { apply(m_oldItem); }
    void redo() override { apply(m_newItem); }

private:
    void apply(KV::StreamCache::Item* item);
    MPalette* m_palette;
    KV::StreamCache::Item* m_newItem;
    // Null when the palette was empty: undo empties it again.
    KV::StreamCache::Item* m_oldItem = nullptr;
};
