/*
 * Checks how a Script sets up its Lua state, finds script files, reports globals as text and
 * cleans up QObjects. Conditions are evaluated inside the state by holds(), while operator[] reads
 * a global back as a QString. Files are written below the test's resource folder before a Script
 * loads them. The destroyer tests use QPointer to see which objects are gone after destroyAll() or
 * after a Script's end.
 */
#include "managers/scripting/scriptmanager.h"
#include "scripting/scriptingtest.h"

#include "shell/application.h"
#include "shell/eengine.h"

#include "kv/engineapi/engine.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using ScriptingTest::resources;
using ScriptingTest::writeFile;

// A check run in the script's own state; true when it holds.
bool holds(KVS::Script& script, const char* condition)
{
    const KV::LuaResult result = script.state().run(QByteArray("return ") + condition);
    EXPECT_TRUE(result.valid) << condition << ": " << qPrintable(result.error);
    return result.values.value(0).toBool();
}

TEST(Script, TheResourceFolderIsTheTestsOwn)
{
    EXPECT_EQ(Application::resourceFolder(), QFileInfo(resources()).absoluteFilePath());
}

TEST(Script, BindingsFollowTheFlags)
{
    KVS::Script plain(0);
    // next(KV) == nil shows that the table exists but holds no entry.
    EXPECT_TRUE(holds(plain, "type(KV) == 'table' and next(KV) == nil"));
    EXPECT_TRUE(holds(plain, "bit32 == nil and io == nil and os == nil and require == nil"));
    EXPECT_TRUE(holds(plain, "string ~= nil and math ~= nil and table ~= nil and utf8 ~= nil"));
    EXPECT_TRUE(holds(plain, "TESTENGINE == nil"));

    KVS::Script core(KVS::Script::CoreBindings);
    EXPECT_TRUE(holds(core, "KV.Engine ~= nil and KV.Project ~= nil and KV.ParentProject ~= nil"));
    EXPECT_TRUE(holds(core, "KV.engineList ~= nil and KV.projectCount ~= nil"));
    // Every loaded engine adds its own tables.
    EXPECT_TRUE(holds(core, "TESTENGINE.Kind.First == 1"));
}

TEST(Script, GlobalsAsText)
{
    KVS::Script script(0);
    // The doubled backslashes leave the escapes to Lua, which turns \xC3\xA9 into the two UTF-8
    // bytes of U+00E9.
    ASSERT_TRUE(script.fromString(QStringLiteral("number, text, list = 3, 'caf\\xC3\\xA9', {}")));
    EXPECT_EQ(script["number"], QStringLiteral("3"));
    EXPECT_EQ(script["text"], QStringLiteral("caf") + QChar(0xE9));
    // A table and an undefined global both read as empty text, so operator[] cannot tell them
    // apart.
    EXPECT_TRUE(script["list"].isEmpty());
    EXPECT_TRUE(script["undefined"].isEmpty());
}

TEST(Script, FilesAreFoundByPathOrByNameUnderTheResourceFolder)
{
    writeFile(resources() + QStringLiteral("/scripts/tool/hello.lua"), "ran = 'hello'\n");
    {
        KVS::Script script(0);
        // The name lacks the .lua ending and is looked up below the resource folder; _SCRIPT keeps
        // the name as given, ScriptPath becomes the folder of the file.
        ASSERT_TRUE(script.fromFile(QStringLiteral("scripts/tool/hello")));
        EXPECT_EQ(script["ran"], QStringLiteral("hello"));
        EXPECT_EQ(script["_SCRIPT"], QStringLiteral("scripts/tool/hello"));
        EXPECT_EQ(script["ScriptPath"], resources() + QStringLiteral("/scripts/tool"));
    }
    {
        KVS::Script script(0);
        ASSERT_TRUE(script.fromFile(resources() + QStringLiteral("/scripts/tool/hello.lua")));
        EXPECT_EQ(script["ran"], QStringLiteral("hello"));
        // _SCRIPT belongs to the lookup by name, so a file given by its path leaves it nil.
        EXPECT_TRUE(holds(script, "_SCRIPT == nil"));
        EXPECT_EQ(script["ScriptPath"], resources() + QStringLiteral("/scripts/tool"));
    }
    {
        // A folder is no script file: its path is taken as a name.
        const QString folder = resources() + QStringLiteral("/scripts/tool");
        KVS::Script script(0);
        EXPECT_FALSE(script.fromFile(folder));
        EXPECT_EQ(script["_SCRIPT"], folder);
    }
    {
        // Unreadable: false, no message, the globals are set.
        KVS::Script script(0);
        EXPECT_FALSE(script.fromFile(QStringLiteral("scripts/tool/absent")));
        EXPECT_EQ(script["_SCRIPT"], QStringLiteral("scripts/tool/absent"));
        EXPECT_EQ(script["ScriptPath"], resources() + QStringLiteral("/scripts/tool"));
    }
}

TEST(Script, ScriptPathIsUtf8Text)
{
    const QString folder = resources() + QStringLiteral("/t") + QChar(0xE9) + QStringLiteral("m") + QChar(0x20AC);
    writeFile(folder + QStringLiteral("/named.lua"), "ran = true\n");
    KVS::Script script(0);
    ASSERT_TRUE(script.fromFile(folder + QStringLiteral("/named.lua")));
    // In UTF-8 the folder name takes 1 + 2 + 1 + 3 = 7 bytes (t, U+00E9, m, U+20AC), so sub(-7)
    // cuts out exactly that name.
    EXPECT_TRUE(holds(script, "ran and ScriptPath:sub(-7) == 't\\xC3\\xA9m\\xE2\\x82\\xAC'"));
}

TEST(ScriptObjectDestroyer, DeletesWhatItTracksOnce)
{
    auto* parent = new QObject;
    auto* child = new QObject(parent);
    auto* other = new QObject;
    QPointer<QObject> watchParent(parent), watchChild(child), watchOther(other);
    KVS::ScriptObjectDestroyer destroyer;
    destroyer.addObject(child);
    destroyer.addObject(parent);
    destroyer.addObject(other);
    // Deleting the parent deletes the child too, and both must leave the list by themselves, or
    // destroyAll() would delete them a second time.
    delete parent;
    EXPECT_EQ(destroyer.list, QList<QObject*>{other});
    destroyer.destroyAll();
    EXPECT_TRUE(destroyer.list.isEmpty());
    EXPECT_TRUE(watchOther.isNull());
}

TEST(ScriptObjectDestroyer, ChildrenOfADeletedObjectLeaveTheList)
{
    auto* parent = new QObject;
    auto* child = new QObject(parent);
    QPointer<QObject> watchChild(child);
    KVS::ScriptObjectDestroyer destroyer;
    destroyer.addObject(child);
    destroyer.addObject(parent);
    // The parent goes first and takes its child with it.
    destroyer.destroyAll();
    EXPECT_TRUE(watchChild.isNull());
    EXPECT_TRUE(destroyer.list.isEmpty());
}

TEST(ScriptObjectDestroyer, AScriptDeletesOnlyItsOwnDestroyer)
{
    KVS::ScriptObjectDestroyer kept;
    QPointer<QObject> survivor(new QObject);
    QPointer<QObject> transient(new QObject);
    {
        // kept is passed in and outlives this Script, which must not empty it; own is given none
        // and makes one whose objects go at the end of the block.
        KVS::Script withKept(0, &kept);
        EXPECT_EQ(withKept.destroyer(), &kept);
        withKept.destroyer()->addObject(survivor);
        KVS::Script own(0);
        ASSERT_TRUE(own.destroyer());
        own.destroyer()->addObject(transient);
    }
    EXPECT_TRUE(transient.isNull());
    EXPECT_FALSE(survivor.isNull());
    kept.destroyAll();
    EXPECT_TRUE(survivor.isNull());
}

} // namespace
