#pragma once

#include <QString>

namespace KV {

// Names the parts of a compound property value (the X and Y of a point, the red, green and
// blue of a colour) for the property grid's sub-editors. A property hands it over as a
// QVariant holding a void pointer; the grid never owns it.
class PropertyValueEditTranslator
{
public:
    // The translated label of part `index`.
    virtual QString itemName(unsigned index) const = 0;

protected:
    ~PropertyValueEditTranslator() = default;
};

} // namespace KV
