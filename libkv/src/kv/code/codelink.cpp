/*
 * Disposes of a link with delete, so it must come from new.
 */
#include "codelink.h"

namespace KV {

CodeLink::~CodeLink() = default;

void CodeLink::release()
{
    delete this;
}

} // namespace KV
