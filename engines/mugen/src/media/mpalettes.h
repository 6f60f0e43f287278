#pragma once

#include "kv/media/palettes.h"
#include "kv/core/rgba.h"

class MPalette;
class MRemapModel;
class MSprites;
class QUndoCommand;

// The palette list of a sprite archive; its palettes live in the archive's data block.
class MPalettes : public KV::Palettes
{
    Q_OBJECT
public:
    explicit MPalettes(MSprites* sprites);
    ~MPalettes() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void move(unsigned from, unsigned to) override;
    void beginChange() override;
    void endChange() override;
    void remove(unsigned index) override;
    int compare(unsigned left, unsigned right) const override;
    QAbstractItemModel* remapModel() const override;
    KV::Sprites* sprites() const override;
    unsigned count() const override;
    KV::Palette* at(unsigned index) const override;
    using KV::Palettes::insert;
    KV::Palette* insert(unsigned index, const KV::RGBA* table, const QVariant& id, KV::ShareMode share) override;
    void removeDuplicate() override;
    void clearUnused() override;
    void clear() override;
    int find(unsigned from, const QVariant& id) const override;

    MPalette* palette(unsigned index) const;
    // The palette itself, or the one the remap table draws it with.
    MPalette* remapped(MPalette* palette) const;
    // A palette of equal colours among the first `before` positions.
    MPalette* find(const KV::RGBA* colors, unsigned before) const;
    MPalette* insertAt(unsigned index, const KV::RGBA* colors, KV::ShareMode share, int group, int number);
    MSprites* archive() const { return m_sprites; }

    // Row notifications for the commands.
    void beginInsert(int first, int last);
    void endInsert();
    void beginRemove(int first, int last);
    void endRemove();
    void beginMove(int from, int to);
    void endMove();
    void setModified(bool modified);
    // Emits the change folded in during a batch.
    void palettesChanged();
    bool changePending() const { return m_changePending; }

private:
    MSprites* m_sprites;
    MRemapModel* m_remap;
    bool m_changePending = false;
    bool m_modifiedPending = false;
};
