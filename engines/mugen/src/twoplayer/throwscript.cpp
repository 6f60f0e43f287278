/*
 * Runs a Lua script file over one throw and returns the text it produces. run() reads the file,
 * opens a fresh Lua state, has setGlobals() publish the throw as the tables "info" and "binds",
 * and only then executes the code, so the script finds both from its first line. An unreadable
 * file or a failed script returns early, before the values are looked at.
 */
#include "throwscript.h"

#include "twoplayer/throw.h"

#include <QCoreApplication>
#include <QFile>

QString ThrowScript::path(const QString& resourcePath)
{
    return resourcePath + QStringLiteral("/engines/mugen/scripts/common/Throw.lua");
}

KV::LuaResult ThrowScript::run(const QString& path, const Throw& record)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        KV::LuaResult failed;
        failed.error = QCoreApplication::translate("ThrowScript", "Cannot read %1: %2").arg(path, file.errorString());
        return failed;
    }
    const QByteArray code = file.readAll();
    KV::LuaState lua;
    lua.openLibraries(KV::LuaState::BaseLibrary | KV::LuaState::StringLibrary | KV::LuaState::TableLibrary);
    setGlobals(lua, record);
    KV::LuaResult result = lua.runTraced(code, path);
    if (!result.valid)
        return result;
    const QVariant first = result.values.value(0);
    // Numbers count as text, so a returned 5 becomes "5". A script that returns nothing leaves an
    // invalid variant here, which takes the empty branch like a boolean does.
    const bool text = first.type() == QVariant::String || first.type() == QVariant::LongLong
                      || first.type() == QVariant::Double;
    result.values = {text ? first.toString() : QString()};
    return result;
}

void ThrowScript::setGlobals(KV::LuaState& lua, const Throw& record)
{
    KV::LuaTable globals = lua.globals();
    KV::LuaTable info = globals.table("info");
    info.set("StateDef", record.stateDef);
    info.set("P1AnimStart", record.startAnimation);
    info.set("P1Anim", record.throwingAnimation);
    info.set("P2Anim", record.thrownAnimation);
    info.set("XVelocity", record.xVelocity);
    info.set("YVelocity", record.yVelocity);
    info.set("BindCount", record.binds.size());
    lua_State* L = lua.state();
    lua_createtable(L, record.binds.size(), 0);
    for (int i = 0; i < record.binds.size(); ++i) {
        const Bind& bind = record.binds.at(i);
        lua_createtable(L, 0, 3);
        lua_pushnumber(L, bind.x);
        lua_setfield(L, -2, "X");
        lua_pushnumber(L, bind.y);
        lua_setfield(L, -2, "Y");
        lua_pushinteger(L, bind.priority);
        lua_setfield(L, -2, "SprPriority");
        // Lua arrays count from 1: bind 0 of the throw is binds[1] in the script, and BindCount is
        // also the last index. The call pops the bind's table, leaving the outer one on top for
        // the next round.
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "binds");
}
