/*
 * Drives the Lua binding layer from both sides: C++ types, functions and values are registered in
 * a state, short scripts use them, and the results or error texts are compared. The Lua fixture
 * registers everything under the global table KV, and its helpers value and error run a script
 * that must succeed or must fail. Objects such as Item and Box are reached through handles to C++
 * memory, while Pair is copied into Lua. The last two tests build bare states of their own to
 * choose the libraries.
 */
#include "kv/script/luastate.h"
#include "kv/script/scriptvalues.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

namespace {

// A second base in front of Item, so that an Item inside a Box does not start at the
// Box's address.
struct Tag
{
    // Must still be 99 after a base method has changed the Item part of a Box.
    int tag = 99;
};

struct Item
{
    enum Kind { Plain, Special };

    QString name;
    int size = 0;
    Kind kind = Plain;

    QString label() const { return name; }
    void setLabel(const QString& text) { name = text; }
    // Changes the object and returns the new size, so one call shows both that the argument
    // arrived and that the original object was reached.
    int grow(int by) { return size += by; }
    Kind itemKind() const { return kind; }
    void setKind(Kind value) { kind = value; }
};

struct Box : Tag, Item
{
    QList<Item*> items;
    QStringList notes;

    int count() const { return items.size(); }
    // The reference return gives Lua a view of this very list, while copy below returns by value.
    // The list does not own the items it points to.
    const QList<Item*>& view() const { return items; }
    QList<Item*> copy() const { return items; }
};

// A value class: Lua holds copies of it.
struct Pair
{
    int first = 0;
    double second = 0;

    bool operator==(const Pair& other) const { return first == other.first && second == other.second; }
    // Orders by first alone while equality looks at both fields, so {1, 2} and {1, 3} are neither
    // equal nor less than one another.
    bool operator<(const Pair& other) const { return first < other.first; }
};

// An object that a test declares gone.
struct Watched
{
    int value = 1;
};

// Ignores the object pointer and compares the serial stored in the guard with the one the anchor
// holds now, so the object's memory is never read to decide whether it is alive.
bool watchedAlive(const void*, const void* anchor, quint64 serial)
{
    return *static_cast<const quint64*>(anchor) == serial;
}

quint64 watchedSerial = 1;

// Keeps the serial by value and its variable by address. A guard taken at serial 1 reports its
// object gone once the variable reaches 2, while guards taken later are valid again.
KV::LuaDetail::Guard watchedGuard(lua_State*, void*)
{
    return KV::LuaDetail::Guard{&watchedAlive, &watchedSerial, watchedSerial};
}

} // namespace

namespace KV::LuaDetail {
// The specialisation has to come before the fixture, because the bindings there would otherwise
// instantiate the general template for Pair first.
template <>
struct Value<Pair> : ValueType<Pair>
{
};
} // namespace KV::LuaDetail

namespace {

// GoogleTest constructs a new fixture for each test, so globals and objects changed by one test do
// not reach the next.
struct Lua : ::testing::Test
{
    Lua()
    {
        lua.openLibraries();
        KV::LuaTable kv = lua.globals().table("KV");
        // Leaving out the setter makes size read-only. The three forms of pick differ in argument
        // count or in the kind of the first argument, which is all the overload choice has to go
        // on.
        kv.usertype<Item>("Item")
            .property("label", &Item::label, &Item::setLabel)
            .property("size", [](const Item& item) { return item.size; })
            .property("kind", &Item::itemKind, &Item::setKind)
            .method("grow", &Item::grow)
            .overloads(
                "pick", [](Item*, int) { return QStringLiteral("integer"); },
                [](Item*, const QString&) { return QStringLiteral("text"); },
                [](Item*, int, int) { return QStringLiteral("two"); })
            .function("twice", [](int value) { return 2 * value; });
        // Naming Item as the base is what gives a box label and grow without registering them
        // again.
        kv.usertype<Box>("Box")
            .base<Item>()
            .property("count", &Box::count)
            .property("notes", [](const Box& box) { return box.notes; })
            .method("view", &Box::view)
            .method("copy", &Box::copy);
        // Sends a handle through C++ and back, so tests can compare the returned handle with the
        // one passed in.
        kv.setFunction("same", [](Item* item) { return item; });
        kv.setFunction("isNull", [](Item* item) { return item == nullptr; });
        kv.setEnumeration("Kind", {{"Plain", Item::Plain}, {"Special", Item::Special}});
        kv.valueType<Pair>("Pair")
            .field("first", &Pair::first)
            .field("second", &Pair::second)
            .method("sum", [](const Pair& pair) { return pair.first + pair.second; })
            .constructors([]() { return Pair(); }, [](int first) { return Pair{first, 0}; },
                          [](const Pair& pair) { return pair; }, [](int first, double second) { return Pair{first, second}; })
            .meta("__tostring", [](const Pair& pair) { return QString::number(pair.first); });
        // The guard ties handles of Watched to watchedSerial, which lets a test declare the object
        // gone while it still exists.
        kv.usertype<Watched>("Watched").guard(&watchedGuard).property("value", [](const Watched& watched) {
            return watched.value;
        });
        // QSize gets no registration in this fixture, so the binding has to find a name for it on
        // its own when it refuses an argument.
        kv.setFunction("area", [](const QSize& size) { return size.width() * size.height(); });
        kv.usertype<QObject>("Object").property("name", &QObject::objectName, &QObject::setObjectName);
    }

    // Runs `code`, which must succeed, and gives its first result.
    QVariant value(const char* code)
    {
        const KV::LuaResult result = lua.run(code);
        // A non-fatal check is needed because the function returns a value. A script without
        // results gives an invalid QVariant, so plain statements can be run through here too.
        EXPECT_TRUE(result.valid) << code << ": " << qPrintable(result.error);
        return result.values.value(0);
    }
    // Runs `code`, which must fail, and gives the error text.
    QString error(const char* code)
    {
        const KV::LuaResult result = lua.run(code);
        EXPECT_FALSE(result.valid) << code;
        return result.error;
    }

    KV::LuaState lua;
    Item item;
    Box box;
};

TEST_F(Lua, ProtectedRunsGiveErrorsAsText)
{
    // Without a name of its own, a chunk is reported by its source text, followed by the line
    // number.
    EXPECT_TRUE(error("x = = 1").startsWith(QStringLiteral("[string \"x = = 1\"]:1:")));
    EXPECT_TRUE(error("error('plain failure')").endsWith(QStringLiteral("plain failure")));
    // An error value need not be text; a table still has to give a readable message.
    EXPECT_EQ(error("error({})"), QStringLiteral("(error object is a table value)"));
    EXPECT_TRUE(lua.call("missing").error.contains(QStringLiteral("attempt to call a nil value")));

    // The state stays usable after a failure.
    const KV::LuaResult result = lua.run("function main() return 1, 'two', true, nil end");
    EXPECT_TRUE(result.valid);
    const KV::LuaResult called = lua.call("main");
    ASSERT_TRUE(called.valid);
    // Lua integers arrive as qlonglong and nil as an invalid QVariant. The trailing nil counts as
    // a result, so there are four values and not three.
    EXPECT_EQ(called.values,
              QVariantList({QVariant(qlonglong(1)), QVariant(QStringLiteral("two")), QVariant(true), QVariant()}));
}

TEST_F(Lua, OnlyTheScriptLibrariesAreOpen)
{
    // Each name is put into a small script of its own. The temporary text behind qPrintable lives
    // until the whole expression ends, so it is still valid while value runs.
    for (const char* absent : {"bit32", "io", "os", "require", "package", "debug", "coroutine"})
        EXPECT_FALSE(value(qPrintable(QStringLiteral("return %1 ~= nil").arg(QLatin1String(absent)))).toBool())
            << absent;
    for (const char* present : {"string", "math", "table", "utf8", "pairs", "tostring"})
        EXPECT_TRUE(value(qPrintable(QStringLiteral("return %1 ~= nil").arg(QLatin1String(present)))).toBool())
            << present;
}

TEST_F(Lua, TextReachesLuaAsUtf8)
{
    // Beyond plain UTF-8, the cases fix three rules: a paragraph separator becomes a newline, text
    // stops at an embedded zero, and a null QString becomes an empty string and not nil.
    const struct
    {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QString(QChar(0xE9)), QByteArray("\xC3\xA9")},
        {QString(QChar(0x20AC)), QByteArray("\xE2\x82\xAC")},
        {QStringLiteral("a") + QChar(QChar::ParagraphSeparator) + QStringLiteral("b"), QByteArray("a\nb")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QByteArray("a")},
        {QString(), QByteArray("")},
    };
    for (const auto& entry : cases) {
        lua.globals().set("text", entry.text);
        lua.globals().set("bytes", entry.bytes);
        // The comparison is made inside Lua on raw bytes, so no conversion back to QString can
        // hide a wrong encoding. The type check keeps two nils from passing as equal.
        EXPECT_TRUE(value("return type(text) == 'string' and text == bytes").toBool()) << qPrintable(entry.text);
    }
}

TEST_F(Lua, LuaValuesBecomeTextAsUtf8)
{
    QString received = QStringLiteral("untouched");
    lua.globals().setFunction("take", [&received](const QString& text) { received = text; });
    // A QString compares equal whether it is null or empty, hence the separate isNull column: ''
    // gives empty text, while nil, a table, a boolean or a missing argument gives null. Numbers
    // are turned into text, but booleans are not.
    const struct
    {
        const char* code;
        QString text;
        bool isNull;
    } cases[] = {
        {"take('\\xC3\\xA9')", QString(QChar(0xE9)), false},
        {"take('a\\0b')", QStringLiteral("a"), false},
        {"take(12)", QStringLiteral("12"), false},
        {"take('')", QString(), false},
        {"take(nil)", QString(), true},
        {"take({})", QString(), true},
        {"take(true)", QString(), true},
        {"take()", QString(), true},
    };
    for (const auto& entry : cases) {
        value(entry.code);
        EXPECT_EQ(received, entry.text) << entry.code;
        EXPECT_EQ(received.isNull(), entry.isNull) << entry.code;
    }
}

TEST_F(Lua, NumbersAreRoundedAndCutToTheParameter)
{
    qlonglong integer = 0;
    unsigned natural = 0;
    Item::Kind kind = Item::Plain;
    lua.globals().setFunction("integer", [&integer](int value) { integer = value; });
    lua.globals().setFunction("natural", [&natural](unsigned value) { natural = value; });
    lua.globals().setFunction("kind", [&kind](Item::Kind value) { kind = value; });

    // Halves round away from zero, so -2.5 becomes -3. Numeric text is converted, and what cannot
    // become an int, such as 'x' or 1e300, gives 0 without an error.
    const struct
    {
        const char* code;
        qlonglong integer;
    } integers[] = {{"integer(7)", 7}, {"integer(2.6)", 3}, {"integer(-2.5)", -3}, {"integer('4')", 4},
                    {"integer('x')", 0}, {"integer(nil)", 0}, {"integer(1e300)", 0}};
    for (const auto& entry : integers) {
        value(entry.code);
        EXPECT_EQ(integer, entry.integer) << entry.code;
    }
    value("natural(-1)");
    // Negative numbers wrap around for an unsigned parameter, so -1 becomes the largest value.
    EXPECT_EQ(natural, UINT_MAX);

    // Enumerations are not rounded: 1.5 gives Plain, while 1.0 counts as the integer 1. The
    // expected kinds alternate, so a call that failed to write the variable would show up.
    const struct
    {
        const char* code;
        Item::Kind kind;
    } kinds[] = {{"kind(1)", Item::Special}, {"kind(0)", Item::Plain}, {"kind('1')", Item::Special},
                 {"kind(1.5)", Item::Plain}, {"kind(1.0)", Item::Special}, {"kind(true)", Item::Plain}};
    for (const auto& entry : kinds) {
        value(entry.code);
        EXPECT_EQ(kind, entry.kind) << entry.code;
    }
}

TEST_F(Lua, PropertiesAndMethodsOfAHandle)
{
    item.name = QStringLiteral("first");
    item.size = 2;
    // Passing the address makes a handle, so changes made by scripts appear in item itself and the
    // other way round.
    lua.globals().set("item", &item);
    EXPECT_EQ(value("return item.label").toString(), QStringLiteral("first"));
    value("item.label = 'second'");
    EXPECT_EQ(item.name, QStringLiteral("second"));
    EXPECT_EQ(value("return item:grow(3)").toInt(), 5);
    EXPECT_EQ(item.size, 5);
    EXPECT_EQ(value("return item.size").toInt(), 5);
    value("item.kind = KV.Kind.Special");
    EXPECT_EQ(item.kind, Item::Special);
    EXPECT_EQ(value("return item.kind").toInt(), 1);
    EXPECT_EQ(value("return KV.Item.twice(4)").toInt(), 8);

    EXPECT_TRUE(error("item.size = 1").contains(QStringLiteral("read-only")));
    // The refused assignment must also leave the object as it was.
    EXPECT_EQ(item.size, 5);
    // Reading an unknown member quietly gives nil, but writing one is an error that names the
    // class and the member.
    EXPECT_TRUE(value("return item.absent == nil").toBool());
    EXPECT_TRUE(error("item.absent = 1").contains(QStringLiteral("Item has no member 'absent'")));
    EXPECT_TRUE(error("KV.Item.new()").contains(QStringLiteral("Item has no constructor")));
    // The colon passes the class table as an extra first argument; both spellings must lead to the
    // same message.
    EXPECT_TRUE(error("KV.Item:new()").contains(QStringLiteral("Item has no constructor")));
    // With a dot in place of the colon, 3 takes the place of the object.
    EXPECT_TRUE(error("return item.grow(3)").contains(QStringLiteral("grow: Item expected as the object")));
    EXPECT_TRUE(error("for k in pairs(item) do end").contains(QStringLiteral("Item cannot be iterated with pairs")));
    // Scripts cannot reach the members behind a handle.
    EXPECT_FALSE(value("return getmetatable(item)").toBool());
    EXPECT_FALSE(value("return getmetatable(KV.same(item))").toBool());
}

TEST_F(Lua, HandlesAreTheObjectsTheyStandFor)
{
    lua.globals().set("item", &item);
    lua.globals().set("other", &box);
    // The cast gives the null pointer its Item type. Null becomes nil in Lua, and nil passed for a
    // pointer parameter arrives as null.
    lua.globals().set("none", static_cast<Item*>(nullptr));
    EXPECT_TRUE(value("return none == nil").toBool());
    EXPECT_TRUE(value("return KV.isNull(nil)").toBool());
    // Two handles made separately for one object must compare equal, so equality cannot rest on
    // the Lua value's own identity.
    EXPECT_TRUE(value("return KV.same(item) == item").toBool());
    EXPECT_FALSE(value("return KV.same(item) == other").toBool());
    // Only nil stands for a missing object; other values that are not handles are refused.
    EXPECT_TRUE(error("KV.same(5)").contains(QStringLiteral("same: Item expected")));
    EXPECT_TRUE(error("KV.same({})").contains(QStringLiteral("same: Item expected")));
}

TEST_F(Lua, DerivedHandlesShowAndPassAsTheirBase)
{
    box.name = QStringLiteral("box");
    box.items = {&item};
    lua.globals().set("box", &box);
    lua.globals().set("item", &item);
    EXPECT_EQ(value("return box.label").toString(), QStringLiteral("box"));
    // The size starts at 0, so growing by 4 gives 4. The call has to reach the Item part, which
    // lies behind Tag.
    EXPECT_EQ(value("return box:grow(4)").toInt(), 4);
    EXPECT_EQ(box.size, 4);
    EXPECT_EQ(box.tag, 99);
    EXPECT_EQ(value("return box.count").toInt(), 1);
    // The base's handle is the Item inside the box, not the box's own address.
    Item* received = nullptr;
    lua.globals().setFunction("take", [&received](Item* taken) { received = taken; });
    value("take(box)");
    EXPECT_EQ(received, static_cast<Item*>(&box));
    // An Item is no Box.
    EXPECT_TRUE(value("return item.count == nil").toBool());
    lua.globals().setFunction("takeBox", [](Box* taken) { return taken->count(); });
    EXPECT_TRUE(error("takeBox(item)").contains(QStringLiteral("Box expected")));
}

TEST_F(Lua, EnumerationsAreReadOnly)
{
    EXPECT_EQ(value("return KV.Kind.Special").toInt(), 1);
    EXPECT_TRUE(value("return KV.Kind.Absent == nil").toBool());
    EXPECT_FALSE(error("KV.Kind.Special = 5").isEmpty());
    EXPECT_EQ(value("return KV.Kind.Special").toInt(), 1);
    // Iteration finds no entries although the constants can be read by name, so scripts cannot
    // list an enumeration this way.
    EXPECT_EQ(value("local n = 0 for _ in pairs(KV.Kind) do n = n + 1 end return n").toInt(), 0);
    EXPECT_FALSE(value("return getmetatable(KV.Kind)").toBool());
}

TEST_F(Lua, ListsAreIndexedMeasuredAndIterated)
{
    Item second;
    item.name = QStringLiteral("one");
    second.name = QStringLiteral("two");
    box.items = {&item, &second};
    box.notes = QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    lua.globals().set("box", &box);
    EXPECT_EQ(value("local list = box:copy() return #list").toInt(), 2);
    EXPECT_EQ(value("return box:copy()[2].label").toString(), QStringLiteral("two"));
    // Indices start at 1. Reading 0, one past the end or a text key gives nil and no error, and
    // that nil is what ends an ipairs loop.
    EXPECT_TRUE(value("local list = box:copy() return list[0] == nil and list[3] == nil and list.x == nil").toBool());
    EXPECT_EQ(value("local s = '' for i, v in ipairs(box:copy()) do s = s .. i .. v.label end return s").toString(),
              QStringLiteral("1one2two"));
    EXPECT_EQ(value("local s = '' for i, v in pairs(box.notes) do s = s .. i .. v end return s").toString(),
              QStringLiteral("1a2b3c"));
    // A string list can be measured and iterated, yet indexing it gives nil, unlike the list of
    // items above.
    EXPECT_TRUE(value("return #box.notes == 3 and box.notes[1] == nil").toBool());
    EXPECT_FALSE(error("box.notes[1] = 'x'").isEmpty());
    EXPECT_FALSE(value("return getmetatable(box.notes)").toBool());

    // A view follows the list; a copy keeps what it was given.
    value("view, copy = box:view(), box:copy()");
    box.items.removeFirst();
    EXPECT_EQ(value("return #view").toInt(), 1);
    EXPECT_EQ(value("return #copy").toInt(), 2);
    // After the removal the view's first element is the former second one.
    EXPECT_EQ(value("return view[1].label").toString(), QStringLiteral("two"));
}

TEST_F(Lua, ValuesAreLuaOwnedCopies)
{
    EXPECT_TRUE(value("local p = KV.Pair.new() return p.first == 0 and p.second == 0").toBool());
    // The constructor accepts a dot or a colon; the class table passed by the colon is not taken
    // for an argument.
    EXPECT_TRUE(value("local p = KV.Pair:new(3) return p.first == 3").toBool());
    EXPECT_EQ(value("local p = KV.Pair.new(2, 0.5) return p:sum()").toDouble(), 2.5);
    // A copy changes alone.
    EXPECT_TRUE(value("local p = KV.Pair.new(1) local q = KV.Pair.new(p) q.first = 9 return p.first == 1 and q.first == 9")
                    .toBool());
    // Each call makes a separate Lua value, so equality here can only come from comparing the
    // contents.
    EXPECT_TRUE(value("return KV.Pair.new(1, 2) == KV.Pair.new(1, 2) and KV.Pair.new(1) ~= KV.Pair.new(2)").toBool());
    // The <= comparison works although Pair defines only operator<.
    EXPECT_TRUE(value("return KV.Pair.new(1) < KV.Pair.new(2) and KV.Pair.new(2) <= KV.Pair.new(2)").toBool());
    EXPECT_EQ(value("return tostring(KV.Pair.new(7))").toString(), QStringLiteral("7"));
    lua.globals().set("item", &item);
    // Comparing a value with a handle of another class gives false and does not raise an error.
    EXPECT_FALSE(value("return KV.Pair.new(1) == item").toBool());
    EXPECT_FALSE(value("return getmetatable(KV.Pair.new())").toBool());

    // Overload choice is stricter than a plain call: 1.5 is refused here, while a single function
    // with an int parameter would round it. The last case passes an Item as the object of a Pair
    // method.
    const struct
    {
        const char* code;
        const char* error;
    } failures[] = {
        {"KV.Pair.new(1.5)", "Pair.new: no overload takes these 1 arguments"},
        {"KV.Pair.new(1, 2, 3)", "Pair.new: no overload takes these 3 arguments"},
        {"KV.Pair.new('x')", "Pair.new: no overload"},
        {"KV.Pair.new().third = 1", "Pair has no member 'third'"},
        {"for _ in pairs(KV.Pair.new()) do end", "Pair cannot be iterated with pairs"},
        {"local sum = KV.Pair.new().sum return sum(item)", "Pair.sum: Pair expected as the object"},
    };
    for (const auto& failure : failures)
        EXPECT_TRUE(error(failure.code).contains(QLatin1String(failure.error))) << failure.code;
}

TEST_F(Lua, OpaqueValuesNameTheirClassWhenRefused)
{
    const QString refused = error("KV.area(5)");
    // The colon and space before the name make sure that it appears bare, without a prefix.
    EXPECT_TRUE(refused.contains(QLatin1String(": QSize expected"))) << qPrintable(refused);
}

TEST_F(Lua, MethodOverloadsAreChosenByCountAndKind)
{
    lua.globals().set("item", &item);
    EXPECT_EQ(value("return item:pick(1)").toString(), QStringLiteral("integer"));
    EXPECT_EQ(value("return item:pick('a')").toString(), QStringLiteral("text"));
    EXPECT_EQ(value("return item:pick(1, 2)").toString(), QStringLiteral("two"));
    // For methods the object itself is counted, so a single table argument is reported as 2
    // arguments.
    EXPECT_TRUE(error("item:pick({})").contains(QStringLiteral("Item.pick: no overload takes these 2 arguments")));
    EXPECT_TRUE(error("item:pick(1, 2, 3)").contains(QStringLiteral("Item.pick: no overload")));
}

TEST_F(Lua, HandlesOfObjectsThatAreGoneRefuseEveryUse)
{
    Watched watched;
    auto* object = new QObject;
    lua.globals().set("watched", &watched);
    lua.globals().set("object", object);
    lua.globals().setFunction("take", [](Watched* taken) { return taken->value; });
    // The property and the function each yield 1, which shows that both ways of using the handle
    // work before the object goes.
    EXPECT_EQ(value("return watched.value + take(watched)").toInt(), 2);
    value("object.name = 'o'");
    EXPECT_EQ(object->objectName(), QStringLiteral("o"));

    // Only the serial changes and watched stays in scope, whereas the QObject is really deleted.
    // That one must be noticed without any guard given at registration.
    ++watchedSerial;
    delete object;
    // Use through a member names class and member, while use as an argument names the called
    // function.
    EXPECT_TRUE(error("return watched.value").contains(QStringLiteral("Watched.value: the Watched object is gone")));
    EXPECT_TRUE(error("return take(watched)").contains(QStringLiteral("take: Watched object is gone")));
    EXPECT_TRUE(error("return object.name").contains(QStringLiteral("Object.name: the Object object is gone")));
    EXPECT_TRUE(error("object.name = 'x'").contains(QStringLiteral("Object.name: the Object object is gone")));
    // Still a handle of its own address.
    EXPECT_TRUE(value("return watched == watched").toBool());
}

TEST_F(Lua, FailuresInBoundFunctionsBecomeLuaErrors)
{
    // The text of a LuaError gets the function's name in front. A standard exception contributes
    // its what() text, and anything else thrown gives a fixed message.
    lua.globals().setFunction("refuse", [](int) -> int { throw KV::LuaError{"no such thing"}; });
    lua.globals().setFunction("fail", []() { throw std::runtime_error("broken"); });
    lua.globals().setFunction("odd", []() { throw 5; });
    EXPECT_TRUE(error("refuse(1)").endsWith(QStringLiteral("refuse: no such thing")));
    EXPECT_TRUE(error("fail()").endsWith(QStringLiteral("broken")));
    EXPECT_TRUE(error("odd()").endsWith(QStringLiteral("caught (...) exception")));
    // The failures are ordinary Lua errors, so a script can catch them with pcall.
    EXPECT_TRUE(value("return pcall(refuse, 1) == false").toBool());
}

TEST_F(Lua, RawFunctionsPushTheirOwnResults)
{
    // A function taking lua_State* handles the stack itself and returns how many results it
    // pushed. The argument count is read before the first push, so three arguments give 3.
    lua.globals().setFunction("pair", [](lua_State* L) {
        lua_pushinteger(L, lua_gettop(L));
        lua_pushstring(L, "second");
        return 2;
    });
    EXPECT_EQ(value("local n, s = pair(1, 2, 3) return n .. s").toString(), QStringLiteral("3second"));
}

TEST_F(Lua, GlobalsAsText)
{
    value("number, text, flag = 3, '\\xC3\\xA9', true");
    // Numbers and strings have a text form here; a boolean gives empty text just like an undefined
    // global.
    EXPECT_EQ(lua.globalText("number"), QStringLiteral("3"));
    EXPECT_EQ(lua.globalText("text"), QString(QChar(0xE9)));
    EXPECT_TRUE(lua.globalText("flag").isEmpty());
    EXPECT_TRUE(lua.globalText("undefined").isEmpty());
}

} // namespace

namespace {

TEST(LuaLibraries, OnlyTheChosenLibrariesOpen)
{
    KV::LuaState lua;
    lua.openLibraries(KV::LuaState::BaseLibrary | KV::LuaState::StringLibrary | KV::LuaState::TableLibrary);
    // Asking for the type of an undefined global gives the text nil, so every library yields a
    // string whether it is open or not.
    const KV::LuaResult result = lua.run("return type(string), type(table), type(math), type(utf8), type(io), type(os)");
    ASSERT_TRUE(result.valid) << qPrintable(result.error);
    EXPECT_EQ(result.values, (QVariantList{QStringLiteral("table"), QStringLiteral("table"), QStringLiteral("nil"),
                                           QStringLiteral("nil"), QStringLiteral("nil"), QStringLiteral("nil")}));
}

TEST(LuaLibraries, TracedRunNamesTheChunkAndCarriesTheTraceback)
{
    KV::LuaState lua;
    lua.openLibraries(KV::LuaState::BaseLibrary);
    const KV::LuaResult failed = lua.runTraced("local function f() error('boom') end\nf()", QStringLiteral("Throw.lua"));
    EXPECT_FALSE(failed.valid);
    // The given chunk name replaces the quoted source text. The line is 1, where f raises the
    // error, and not 2, where it is called.
    EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Throw.lua:1: boom"))) << qPrintable(failed.error);
    EXPECT_TRUE(failed.error.contains(QStringLiteral("stack traceback:"))) << qPrintable(failed.error);
    const KV::LuaResult broken = lua.runTraced("return (", QStringLiteral("Throw.lua"));
    EXPECT_FALSE(broken.valid);
    EXPECT_TRUE(broken.error.startsWith(QStringLiteral("Throw.lua:1:"))) << qPrintable(broken.error);
    const KV::LuaResult fine = lua.runTraced("return 'a', 2", QStringLiteral("Throw.lua"));
    EXPECT_EQ(fine.values, (QVariantList{QStringLiteral("a"), qlonglong(2)}));
    // Two failed runs and one good run must leave nothing on the Lua stack, or repeated runs would
    // slowly fill it.
    EXPECT_EQ(lua_gettop(lua.state()), 0);
}

} // namespace
