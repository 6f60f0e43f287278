/*
 * Defines the box list interface's virtual destructor out of line.
 */
#include "contactboxescode.h"

namespace KV {

ContactBoxesCode::~ContactBoxesCode() = default;

} // namespace KV
