#include "propertyitem.h"

namespace KV {

PropertyItem::~PropertyItem() = default;

} // namespace KV
