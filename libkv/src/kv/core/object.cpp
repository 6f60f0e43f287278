#include "object.h"

namespace KV {

Object::~Object() = default;

} // namespace KV
