/*
 * Keeps palettes in memory behind the library's palette interfaces, so that an editor can be run
 * without a sprite file. The list owns its palettes in a vector and each palette points back to
 * its list, which must outlive it. Inserting, removing and clearing reset the model and then emit
 * changed(true); setting colours goes from the palette to its list, which emits changed(false).
 * The list also logs insert positions and counts beginChange calls, so that a caller can check how
 * an edit was made.
 */
#pragma once

#include "kv/media/palette.h"
#include "kv/media/palettes.h"

#include <QStandardItemModel>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

class MemoryPalettes;

// A palette of a MemoryPalettes list.
class MemoryPalette : public KV::Palette
{
public:
    // The table must hold 256 entries; they are copied, so the caller's array may go away
    // afterwards.
    MemoryPalette(MemoryPalettes* list, const KV::RGBA* table, QVariant id) : m_list(list), m_id(std::move(id))
    {
        std::copy(table, table + 256, colours);
    }
    QVariant property(const QString& name) const override
    {
        return name == QLatin1String("Identifier") ? m_id : QVariant();
    }
    void setProperty(const QString&, const QVariant&) override {}
    unsigned index() const override;
    KV::Palettes* parent() const override;
    KV::Palette* duplicate() const override { return nullptr; }
    bool isEmpty() const override { return false; }
    // Compares the 256 colours only, so two palettes with different identifiers can still be
    // equal.
    bool isEqualTo(const KV::Palette* other) const override
    {
        KV::RGBA theirs[256];
        other->colors(theirs);
        return std::equal(std::begin(colours), std::end(colours), std::begin(theirs));
    }
    KV::Texture* texture() const override { return nullptr; }
    bool colors(KV::RGBA (&table)[256]) const override
    {
        std::copy(std::begin(colours), std::end(colours), table);
        return true;
    }
    void setColors(const KV::RGBA* table, KV::ShareMode) override;

    KV::RGBA colours[256];

private:
    MemoryPalettes* m_list;
    QVariant m_id;
};

// Palettes held in memory, announcing their changes as a sprite set's list does.
class MemoryPalettes : public KV::Palettes
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Other roles and rows past the end give an empty variant, so views get the identifier as
        // text and nothing else.
        if (role != Qt::DisplayRole || index.row() >= int(items.size()))
            return {};
        return items[size_t(index.row())]->property(QStringLiteral("Identifier"));
    }
    void move(unsigned, unsigned) override {}
    void beginChange() override { ++changes; }
    void endChange() override {}
    void remove(unsigned index) override
    {
        if (index >= items.size())
            return;
        // The reset brackets the erase, and changed comes last, so its listeners already see the
        // shorter list.
        beginResetModel();
        items.erase(items.begin() + index);
        endResetModel();
        emit changed(true);
    }
    int compare(unsigned, unsigned) const override { return 0; }
    QAbstractItemModel* remapModel() const override { return &remap; }
    KV::Sprites* sprites() const override { return nullptr; }
    unsigned count() const override { return unsigned(items.size()); }
    KV::Palette* at(unsigned index) const override { return index < items.size() ? items[index].get() : nullptr; }
    using KV::Palettes::insert;
    KV::Palette* insert(unsigned index, const KV::RGBA* table, const QVariant& id, KV::ShareMode) override
    {
        // A position past the end means append: with 3 palettes, index 9 becomes 3, and 3 is what
        // gets logged.
        index = std::min(index, count());
        beginResetModel();
        // The vector holds pointers, so palettes handed out earlier keep their address when it
        // grows.
        items.insert(items.begin() + index, std::make_unique<MemoryPalette>(this, table, id));
        endResetModel();
        inserted.push_back(index);
        emit changed(true);
        return items[index].get();
    }
    void removeDuplicate() override {}
    void clearUnused() override {}
    void clear() override
    {
        beginResetModel();
        items.clear();
        endResetModel();
        emit changed(true);
    }
    int find(unsigned from, const QVariant& id) const override
    {
        for (unsigned i = from; i < count(); ++i)
            if (items[i]->property(QStringLiteral("Identifier")) == id)
                return int(i);
        return -1;
    }
    // Lets a palette announce a colour edit through its list; false marks that no palette came or
    // went.
    void colorsChanged() { emit changed(false); }

    std::vector<std::unique_ptr<MemoryPalette>> items;
    std::vector<unsigned> inserted;
    int changes = 0;
    // Mutable because the const remapModel() hands out a pointer through which it can be edited.
    mutable QStandardItemModel remap;
};

// Found by searching the list on each call, so it stays right after inserts and removals. A
// palette that is not in the list gives the list's size.
inline unsigned MemoryPalette::index() const
{
    const auto& items = m_list->items;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == this)
            return unsigned(i);
    return unsigned(items.size());
}

inline KV::Palettes* MemoryPalette::parent() const
{
    return m_list;
}

// Defined after MemoryPalettes because it needs that class complete. The colours are copied before
// the signal, so a listener reads the new ones.
inline void MemoryPalette::setColors(const KV::RGBA* table, KV::ShareMode)
{
    std::copy(table, table + 256, colours);
    m_list->colorsChanged();
}
