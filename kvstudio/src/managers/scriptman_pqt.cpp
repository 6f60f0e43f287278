/*
 * Registers nothing: registerPresetQt() leaves both of its arguments untouched.
 */
#include "scriptman.h"

namespace KVS {

void Script::registerPresetQt(KV::LuaTable& table, ScriptObjectDestroyer* destroyer)
{
    Q_UNUSED(table)
    Q_UNUSED(destroyer)
}

} // namespace KVS
