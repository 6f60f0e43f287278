/*
 * Maps the two property names onto the virtual name functions; other names read as an invalid
 * QVariant and are ignored on writing.
 */
#include "namedcode.h"

namespace KV {

NamedCode::~NamedCode() = default;

QStringList NamedCode::propertyNames() const
{
    return {QStringLiteral("DisplayName"), QStringLiteral("Name")};
}

QVariant NamedCode::property(const QString& name) const
{
    // The qualified call bypasses overrides, so indexes 0 and 1 hold even if a subclass changes
    // the list.
    const QStringList names = NamedCode::propertyNames();
    if (name == names.at(0))
        return displayName();
    if (name == names.at(1))
        return this->name();
    return QVariant();
}

void NamedCode::setProperty(const QString& name, const QVariant& value)
{
    if (name == NamedCode::propertyNames().at(1))
        setName(value.toString());
}

QString NamedCode::name() const
{
    return QString();
}

QString NamedCode::displayName() const
{
    return name();
}

} // namespace KV
