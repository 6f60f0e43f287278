#pragma once

#include "kv/models/propertyitem.h"
#include "kv/core/rgba.h"
#include "kv/media/sharemode.h"

#include <QColor>
#include <QVector>

namespace KV {

class Palettes;
class Texture;

// One entry of a palette list: a table of 256 colours.
class KV_EXPORT Palette : public PropertyItem
{
public:
    // "Identifier"; implementations extend the list.
    QStringList propertyNames() const override;

    virtual unsigned index() const = 0;
    virtual Palettes* parent() const = 0;
    virtual Palette* duplicate() const = 0;
    virtual bool isEmpty() const = 0;
    virtual bool isEqualTo(const Palette* other) const = 0;
    // The palette texture.
    virtual Texture* texture() const = 0;
    // Fills the 256 entries; false when it cannot.
    virtual bool colors(RGBA (&table)[256]) const = 0;
    // `table` holds 256 entries.
    virtual void setColors(const RGBA* table, ShareMode share) = 0;

    // The 256 colours as QRgb; 256 opaque black entries when colors() fails.
    QVector<QRgb> colorTable() const;
};

} // namespace KV
