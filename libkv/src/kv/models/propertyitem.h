#pragma once

#include "kv/kvglobal.h"

#include <QStringList>
#include <QVariant>

namespace KV {

// A named-property view of one entry (a searchable file's item, a code node, a sprite,
// palette or sound entry) for the property grid, the searches and the scripts.
class KV_EXPORT PropertyItem
{
public:
    virtual ~PropertyItem();
    virtual QStringList propertyNames() const = 0;
    // An invalid variant for a name the item does not have.
    virtual QVariant property(const QString& name) const = 0;
    virtual void setProperty(const QString& name, const QVariant& value) = 0;
};

} // namespace KV
