#pragma once

#include "kv/models/organizableobject.h"
#include "kv/core/rgba.h"
#include "kv/media/sharemode.h"

#include <QColor>
#include <QVector>

namespace KV {

class Palette;
class Sprites;

// The palettes of a sprite list. Identifiers are SubItems or their text form.
class KV_EXPORT Palettes : public OrganizableObject
{
    Q_OBJECT
public:
    using OrganizableObject::OrganizableObject;

    unsigned selected() const { return m_selected; }
    // Stores the selected index.
    virtual void setSelected(unsigned index);
    // The palette remapping model of the implementation.
    virtual QAbstractItemModel* remapModel() const = 0;
    virtual Sprites* sprites() const = 0;
    virtual unsigned count() const = 0;
    virtual Palette* at(unsigned index) const = 0;
    // `table` holds 256 entries.
    virtual Palette* insert(unsigned index, const RGBA* table, const QVariant& id, ShareMode share) = 0;
    // The first 256 colours of `table`, the rest opaque black.
    virtual Palette* insert(unsigned index, const QVector<QRgb>& table, const QVariant& id, ShareMode share);
    // insert() at the end.
    virtual Palette* add(const RGBA* table, const QVariant& id, ShareMode share);
    virtual Palette* add(const QVector<QRgb>& table, const QVariant& id, ShareMode share);
    // Removes palettes equal to an earlier one.
    virtual void removeDuplicate() = 0;
    // Removes palettes no sprite uses.
    virtual void clearUnused() = 0;
    virtual void clear() = 0;
    // Index of the first palette at or after `from` with that identifier; -1 when none.
    virtual int find(unsigned from, const QVariant& id) const = 0;

private:
    unsigned m_selected = 0;
};

} // namespace KV
