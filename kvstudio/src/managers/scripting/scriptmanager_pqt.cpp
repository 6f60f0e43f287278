/*
 * Provides the layout basics that the other Qt bindings build on: margins as Lua values, layout
 * types with their makers, and the keyboard focus order. Margins travel as copies, so a script
 * reads them from a layout, changes the copy and assigns it back. Layouts made without a parent go
 * to the script's destroyer. Placed controls gather in one list shared by the whole program until
 * updateTabOrder() links them and empties it.
 */
#include "scriptmanager.h"
#include "scriptmanager_pqt.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QWidget>

namespace KV::LuaDetail {

namespace {

// Registry name of the metatable. It is also the type check: push() attaches this metatable, and
// the readers accept only userdata that carries it.
const char* const marginsKey = "KV.Margins";

enum class Side { None, Left, Top, Right, Bottom };

Side marginsSide(lua_State* L)
{
    const char* field = luaL_checkstring(L, 2);
    for (const auto& side : {std::make_pair("left", Side::Left), std::make_pair("top", Side::Top),
                             std::make_pair("right", Side::Right), std::make_pair("bottom", Side::Bottom)}) {
        if (qstrcmp(field, side.first) == 0)
            return side.second;
    }
    // The callers decide what an unknown field means: reading gives nil, writing is an error.
    return Side::None;
}

QMargins* marginsValue(lua_State* L)
{
    // Raises a Lua error itself for any other value, so the handlers need no null check.
    return static_cast<QMargins*>(luaL_checkudata(L, 1, marginsKey));
}

int marginsIndex(lua_State* L)
{
    const QMargins* margins = marginsValue(L);
    switch (marginsSide(L)) {
    case Side::Left:
        lua_pushinteger(L, margins->left());
        break;
    case Side::Top:
        lua_pushinteger(L, margins->top());
        break;
    case Side::Right:
        lua_pushinteger(L, margins->right());
        break;
    case Side::Bottom:
        lua_pushinteger(L, margins->bottom());
        break;
    case Side::None:
        lua_pushnil(L);
        break;
    }
    return 1;
}

int marginsNewIndex(lua_State* L)
{
    QMargins* margins = marginsValue(L);
    // Lua passes the value as the third argument, after the userdata and the field name. It is
    // converted before the field is judged.
    const int value = int(toInteger(L, 3));
    switch (marginsSide(L)) {
    case Side::Left:
        margins->setLeft(value);
        break;
    case Side::Top:
        margins->setTop(value);
        break;
    case Side::Right:
        margins->setRight(value);
        break;
    case Side::Bottom:
        margins->setBottom(value);
        break;
    case Side::None:
        // luaL_error() does not return; the `return` is only the usual form. A misspelt "topp" is
        // thus reported on writing.
        return luaL_error(L, "Margins has no field '%s'", lua_tostring(L, 2));
    }
    return 0;
}

} // namespace

void Value<QMargins>::push(lua_State* L, const QMargins& margins)
{
    // Built inside memory that Lua owns and collects. No __gc handler is needed, as QMargins is
    // four integers with nothing to release.
    new (lua_newuserdata(L, sizeof(QMargins))) QMargins(margins);
    // True only the first time in a state, so the handlers are set once. The metatable is pushed
    // either way, which lua_setmetatable() below counts on.
    if (luaL_newmetatable(L, marginsKey)) {
        const luaL_Reg handlers[] = {{"__index", &marginsIndex}, {"__newindex", &marginsNewIndex}, {nullptr, nullptr}};
        luaL_setfuncs(L, handlers, 0);
    }
    lua_setmetatable(L, -2);
}

QMargins Value<QMargins>::get(lua_State* L, int index)
{
    // The test variant returns null instead of raising, so that a wrong value is reported as a
    // LuaError exception.
    const auto* margins = static_cast<const QMargins*>(luaL_testudata(L, index, marginsKey));
    if (!margins)
        throw LuaError{"Margins expected"};
    return *margins;
}

} // namespace KV::LuaDetail

namespace KVS {

namespace {

// `layout()` makes a parentless layout without margin and spacing that the destroyer
// owns; `layout(parent)` a layout on the widget (Qt's margin and spacing), owned by the
// destroyer only when the parent is nil.
template <class Layout>
auto layoutMaker(ScriptObjectDestroyer* destroyer)
{
    return [destroyer](lua_State* L) -> int {
        const int arguments = lua_gettop(L);
        void* parent = nullptr;
        // A nil argument passes and leaves `parent` null.
        if (arguments > 1 || (arguments == 1 && !KV::LuaDetail::toHandle(L, 1, KV::LuaDetail::typeKey<QWidget>(), &parent)))
            throw KV::LuaError{"expected no argument or one widget or nil"};
        Layout* layout = nullptr;
        if (arguments == 0) {
            layout = new Layout;
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        } else {
            // Qt's constructor installs the layout on the widget, which then owns it. With nil
            // there is no owner yet.
            layout = new Layout(static_cast<QWidget*>(parent));
        }
        // Covers both no argument and nil. The layout stays tracked if it gets a parent later;
        // should that parent delete it first, objectDestroyed() drops it.
        if (!parent)
            destroyer->addObject(layout);
        KV::LuaDetail::pushResult(L, layout);
        return 1;
    };
}

} // namespace

QList<QPointer<QWidget>>& orderedWidgets()
{
    static QList<QPointer<QWidget>> widgets;
    return widgets;
}

void updateTabOrder()
{
    QWidget* previous = nullptr;
    for (QWidget* widget : qAsConst(orderedWidgets())) {
        // Skipped entries do not become `previous`, so the chain passes over them: a button, a
        // label without focus and a second button link button to button.
        if (!widget || widget->focusPolicy() == Qt::NoFocus)
            continue;
        // Parents are compared as they stand now, and Qt gives a widget in a layout its parent
        // when that layout is installed, so the pass belongs after that. With A and B in one
        // parent and then C in another, A leads to B and C starts a new chain.
        if (previous && previous->parent() == widget->parent())
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    orderedWidgets().clear();
}

void Script::registerPresetQt(KV::LuaTable& table, ScriptObjectDestroyer* destroyer)
{
    // These are Qt's own flag values, which the `align` member of `Control` combines with a
    // bitwise or.
    table.setEnumeration("Align", {{"Left", Qt::AlignLeft},
                                   {"HCenter", Qt::AlignHCenter},
                                   {"Right", Qt::AlignRight},
                                   {"Top", Qt::AlignTop},
                                   {"VCenter", Qt::AlignVCenter},
                                   {"Bottom", Qt::AlignBottom}});

    // Margins are all zero without arguments; two or three numbers are refused rather than filled
    // up.
    table.table("Margins").setFunction("new", [](lua_State* L) -> int {
        switch (lua_gettop(L)) {
        case 0:
            KV::LuaDetail::Value<QMargins>::push(L, QMargins());
            return 1;
        case 4:
            KV::LuaDetail::Value<QMargins>::push(
                L, QMargins(int(KV::LuaDetail::toInteger(L, 1)), int(KV::LuaDetail::toInteger(L, 2)),
                            int(KV::LuaDetail::toInteger(L, 3)), int(KV::LuaDetail::toInteger(L, 4))));
            return 1;
        default:
            throw KV::LuaError{"expected no argument or left, top, right and bottom"};
        }
    });

    table.usertype<QLayout>("Layout")
        .property("spacing", &QLayout::spacing, &QLayout::setSpacing)
        .property(
            "margin",
            [](QLayout* layout) {
                // As Qt reads it: -1 when the four margins differ.
                const QMargins margins = layout->contentsMargins();
                // Margins of 4, 4, 4, 4 read as 4, while 4, 4, 4, 0 read as -1.
                const bool even = margins.left() == margins.top() && margins.left() == margins.right()
                                  && margins.left() == margins.bottom();
                return even ? margins.left() : -1;
            },
            [](QLayout* layout, int margin) { layout->setContentsMargins(margin, margin, margin, margin); })
        .property("margins", &QLayout::contentsMargins,
                  [](QLayout* layout, QMargins margins) { layout->setContentsMargins(margins); });
    // Both bases are named so that these handles are accepted where a box layout or any layout is
    // expected. registerPreset() adds the members for placing controls, and the `GridLayout` type.
    table.usertype<QHBoxLayout>("HorizontalLayout").base<QBoxLayout>().base<QLayout>();
    table.usertype<QVBoxLayout>("VerticalLayout").base<QBoxLayout>().base<QLayout>();

    table.setFunction("gridLayout", layoutMaker<QGridLayout>(destroyer));
    table.setFunction("horizontalLayout", layoutMaker<QHBoxLayout>(destroyer));
    table.setFunction("verticalLayout", layoutMaker<QVBoxLayout>(destroyer));
}

} // namespace KVS
