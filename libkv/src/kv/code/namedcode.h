#pragma once

#include "kv/models/propertyitem.h"

namespace KV {

// The naming side of groups, values and animations: "DisplayName" (read-only) and "Name"
// as properties. The engine's node classes implement the names.
class KV_EXPORT NamedCode : public PropertyItem
{
public:
    ~NamedCode() override;
    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    // Only "Name" can be set.
    void setProperty(const QString& name, const QVariant& value) override;
    virtual QString name() const;
    virtual QString displayName() const;
    virtual void setName(const QString& name) = 0;
};

} // namespace KV
