#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

namespace KV {

// The object a property grid shows: a list of typed, named, categorised values. The grid
// never owns a provider. Property indexes run from 0 to count() - 1.
class PropertyProvider
{
public:
    virtual unsigned count() const = 0;
    // The name of the value editor that shows the property ("bool", "int", "float2", ...).
    virtual QString type(unsigned index) const = 0;
    // Translated display name of the property.
    virtual QString name(unsigned index) const = 0;
    // Translated name of the property's section; adjacent equal names share a section.
    virtual QString category(unsigned index) const = 0;
    // The value in the form the type's editor reads.
    virtual QVariant value(unsigned index) const = 0;
    // A value the user entered, in the form the type's editor emits.
    virtual void setValue(unsigned index, const QVariant& value) = 0;
    // Options of the property's editor; an empty map gives the editor's defaults.
    virtual QMap<QString, QVariant> options(unsigned index) const = 0;
    // The option key that remembers whether section `sectionIndex` (in order of
    // appearance) is expanded.
    virtual QString categoryFoldName(unsigned sectionIndex) const = 0;

protected:
    ~PropertyProvider() = default;
};

} // namespace KV
