#pragma once

#include "mugenglobal.h"

#include "engine/platform/mrenderpacket.h"

namespace Engine {

// The transparency kind a "trans" value names, for MRenderPacket::setBlend: 0 none, 2
// subtract, 3 add with the two factors out of 256; -1 for an empty text or "default" and -2
// for an unknown word, both drawn without blend. The factors are always set.
MTrans parseBlend(const char* text, int& source, int& destination);

} // namespace Engine
