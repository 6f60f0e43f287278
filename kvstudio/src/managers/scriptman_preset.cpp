/*
 * Registers nothing: registerPreset() leaves the table as it is.
 */
#include "scriptman.h"

namespace KVS {

void Script::registerPreset(KV::LuaTable& table)
{
    Q_UNUSED(table)
}

} // namespace KVS
