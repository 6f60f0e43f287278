#pragma once

#include "mugenglobal.h"

#include "kv/script/luastate.h"

#include <QString>

struct Throw;

// Runs the throw script over a throw in a Lua state of its own with only the base, string
// and table libraries, as a protected call with a traceback.
class ThrowScript
{
public:
    // The script below the resource folder.
    static QString path(const QString& resourcePath);
    // Valid with the text of the first value the script returns (a string or a number; any
    // other value or none gives empty text); otherwise the error, naming the file when it
    // cannot be read.
    static KV::LuaResult run(const QString& path, const Throw& record);

private:
    static void setGlobals(KV::LuaState& lua, const Throw& record);
};
