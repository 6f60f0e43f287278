#pragma once

#include "kv/script/luastate.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

namespace KV::LuaDetail {

// Margins cross to Lua as values of the type `Margins`: a Lua-owned copy with the fields
// left, top, right and bottom. Changing a copy changes nothing until it is assigned back.
template <>
struct Value<QMargins>
{
    static constexpr bool isObject = false;
    static void push(lua_State* L, const QMargins& margins);
    static QMargins get(lua_State* L, int index);
};

} // namespace KV::LuaDetail

namespace KVS {

// The controls that presets placed, in placement order, for the next updateTabOrder().
// Guarded: a control deleted before the pass drops out of it.
QList<QPointer<QWidget>>& orderedWidgets();

// Chains the keyboard focus of the placed controls that accept focus, within each parent,
// in placement order, then empties the list.
void updateTabOrder();

} // namespace KVS
