#include "spriteprovider.h"

namespace KV {

SpriteProvider::~SpriteProvider() = default;

} // namespace KV
