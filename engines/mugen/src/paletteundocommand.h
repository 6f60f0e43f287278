#pragma once

#include "mpalette.h"
#include "msprites.h"

#include <QUndoCommand>

// The undo commands of a palette list; they notify through the list's change reporting.
class PaletteInsert : public QUndoCommand
{
public:
    // Positions past the end append: the position is clamped here, so undo finds the palette.
    PaletteInsert(unsigned position, MPalette* palette, MSprites::Data* data);
    ~PaletteInsert() override;
    void undo() override;
    void redo() override;

protected:
    void insert();
    void take();
    unsigned m_position;
    MPalette* m_palette;
    MSprites::Data* m_data;
};

class PaletteRemove : public PaletteInsert
{
public:
    using PaletteInsert::PaletteInsert;
    void undo() override { insert(); }
    void redo() override { take(); }
};

class PaletteMove : public QUndoCommand
{
public:
    PaletteMove(unsigned from, unsigned to, MSprites::Data* data);
    void undo() override { moveRow(m_to, m_from); }
    void redo() override { moveRow(m_from, m_to); }

private:
    void moveRow(unsigned from, unsigned to);
    unsigned m_from;
    unsigned m_to;
    MSprites::Data* m_data;
};

class PaletteChangeInfo : public QUndoCommand
{
public:
    PaletteChangeInfo(MPalette* palette, KV::SubItem id, quint16 count);
    void undo() override { apply(m_oldId, m_oldCount); }
    void redo() override { apply(m_newId, m_newCount); }

private:
    void apply(KV::SubItem id, quint16 count);
    MPalette* m_palette;
    KV::SubItem m_oldId, m_newId;
    quint16 m_oldCount, m_newCount;
};

class PaletteSetData : public QUndoCommand
{
public:
    // Takes over one count of newData; counts the palette's current data.
    PaletteSetData(MPalette* palette, MPalette::Data* newData);
    ~PaletteSetData() override;
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }

private:
    void apply(MPalette::Data* data);
    MPalette* m_palette;
    MPalette::Data* m_new;
    MPalette::Data* m_old;
};

// Changes the colours of a palette's data, and so of every instance.
class PaletteChangeData : public QUndoCommand
{
public:
    PaletteChangeData(MPalette* palette, const KV::RGBA* colors);
    void undo() override { apply(m_old); }
    void redo() override { apply(m_new); }

private:
    void apply(const KV::RGBA* colors);
    MPalette* m_palette;
    KV::RGBA m_old[256];
    KV::RGBA m_new[256];
};
