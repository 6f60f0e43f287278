/*
 * Checks which script files the ScriptManager finds and how it groups them by origin and category.
 * An origin is a loaded engine, or null for the general scripts, and each has a map from category
 * folder to script names. The manager is a single shared instance, so the tests that add a folder
 * with updateFromPath() compare list counts relative to the start and call update() at the end to
 * drop it.
 */
#include "managers/scripting/scriptmanager.h"
#include "scripting/scriptingtest.h"

#include "shell/eengine.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ScriptingTest::writeFile;

TEST(ScriptManager, ListsScriptsByCategoryTwoLevelsDeep)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = folder.path() + QLatin1Char('/');
    // Scripts count at category/name.lua and category/folder/name.lua; deeper ones, hidden files
    // and folders, and other endings are left out. The ending matches in any case, as A.LUA shows.
    for (const char* file : {"tool/b.lua", "tool/A.LUA", "tool/notes.txt", "tool/my.tool.lua", "tool/.hidden.lua",
                             "tool/sub/inner.lua", "tool/sub/deeper/lost.lua", "tool/.secret/x.lua",
                             "project/empty/readme.txt", "docs/readme.txt", "snippet/one.lua"})
        writeFile(root + QLatin1String(file));
    // The link points to a valid script but is expected to be skipped: the list below has no
    // "link".
    ASSERT_TRUE(QFile::link(root + QStringLiteral("tool/b.lua"), root + QStringLiteral("tool/link.lua")));
    QDir().mkpath(root + QStringLiteral(".hiddencategory"));
    writeFile(root + QStringLiteral(".hiddencategory/x.lua"));

    KVS::ScriptManager* manager = KVS::ScriptManager::instance();
    const int before = manager->lists().size();
    manager->updateFromPath(root, nullptr);
    ASSERT_EQ(manager->lists().size(), before + 1);
    const KVS::ScriptManager::ScriptList& list = manager->lists().last();
    EXPECT_EQ(list.engine, nullptr);
    // project and docs hold no script, so they get no key at all.
    EXPECT_EQ(list.scripts.keys(), QStringList({QStringLiteral("snippet"), QStringLiteral("tool")}));
    EXPECT_EQ(list.scripts.value(QStringLiteral("tool")),
              QStringList({QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("my.tool"),
                           QStringLiteral("sub/inner")}));
    EXPECT_EQ(list.scripts.value(QStringLiteral("snippet")), QStringList{QStringLiteral("one")});
    manager->update();
    EXPECT_EQ(manager->lists().size(), before);
}

TEST(ScriptManager, EveryOriginHasAListEvenWithoutScripts)
{
    KVS::ScriptManager* manager = KVS::ScriptManager::instance();
    const int before = manager->lists().size();
    manager->updateFromPath(QStringLiteral("/absent/scripts/"), nullptr);
    ASSERT_EQ(manager->lists().size(), before + 1);
    EXPECT_TRUE(manager->lists().last().scripts.isEmpty());
    manager->update();
}

TEST(ScriptManager, ScansTheResourceFolderAndEachEngine)
{
    writeFile(ScriptingTest::resources() + QStringLiteral("/scripts/tool/general.lua"));
    writeFile(ScriptingTest::resources() + QStringLiteral("/engines/scripted/scripts/tool/own.lua"));
    KVS::ScriptManager* manager = KVS::ScriptManager::instance();
    manager->update();
    KV::Engine* engine = EEngine::fromName(QStringLiteral("scripted"))->engine();
    const QMap<KV::Engine*, QStringList> tools = manager->scriptList(QStringLiteral("tool"));
    // QMap sorts its keys, and the null pointer of the general scripts comes before the engine.
    EXPECT_EQ(tools.keys(), QList<KV::Engine*>({nullptr, engine}));
    EXPECT_TRUE(tools.value(nullptr).contains(QStringLiteral("general")));
    EXPECT_EQ(tools.value(engine), QStringList{QStringLiteral("own")});
    const QMap<KV::Engine*, QStringList> none = manager->scriptList(QStringLiteral("absent"));
    // An unknown category still yields one entry for each origin, with empty names.
    EXPECT_EQ(none.size(), 2);
    for (const QStringList& names : none)
        EXPECT_TRUE(names.isEmpty());
}

TEST(ScriptManager, NamesWithoutTranslationStayAsTheyAre)
{
    EXPECT_EQ(KVS::ScriptManager::instance()->trText(QStringLiteral("sub/inner"), QStringLiteral("tool")),
              QStringLiteral("sub/inner"));
}

} // namespace
