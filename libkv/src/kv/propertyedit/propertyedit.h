#pragma once

#include "kv/kvglobal.h"

#include <QWidget>

#include <memory>

namespace KV {

class PropertyEditPrivate;
class PropertyProvider;
class PropertyValueEdit;

// A form of the properties of one object: a name label and a value editor per property,
// grouped by category into collapsible sections whose states are kept as application
// options. Edits go straight to the provider's setValue; the grid never reads the value
// back, so a provider that changes a value by other means calls propertyChanged().
class KV_EXPORT PropertyEdit : public QWidget
{
public:
    // The first grid of the process registers the value editors.
    explicit PropertyEdit(QWidget* parent = nullptr);
    ~PropertyEdit() override;

    // Takes ownership of `edit`, which then serves every row of `type` in every grid.
    static void registerValueEdit(const QString& type, PropertyValueEdit* edit);
    // A new provider (null included) rebuilds the grid; the same one reloads every value.
    // The grid never owns the provider.
    void setProvider(PropertyProvider* provider);
    // Both do nothing for an index that is not a row of the last build.
    void setPropertyEnabled(unsigned index, bool enabled);
    void propertyChanged(unsigned index);
    // Re-reads names, component names and section titles after a language change.
    void updateNameStrings();

private:
    std::unique_ptr<PropertyEditPrivate> d;
};

} // namespace KV
