/*
 * Runs short Lua snippets against the KV project and engine functions and checks the values, error
 * texts and opener requests that come back. The fixture joins a Script to a main window's
 * projectLifecycle, so a call that should open nothing is checked from both sides: nil in Lua and
 * an unchanged project count in the window. A recording opener takes the window's place where the
 * arguments passed on matter.
 */
#include "managers/scripting/scriptmanager.h"

#include "managers/scripting/projectopener.h"
#include "shell/eengine.h"
#include "shell/einterface.h"
#include "shell/projectlifecycle.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/engineapi/engine.h"
#include "support/messageboxcloser.h"

#include <QTabBar>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class ProgramFunctions : public ::testing::Test
{
protected:
    // Runs `code`, which must succeed, and gives its first result.
    QVariant value(const char* code)
    {
        // The expectation does not stop the test: when there is no first result, value(0) yields
        // an invalid QVariant, which reads as 0 or false.
        const KV::LuaResult result = script.state().run(code);
        EXPECT_TRUE(result.valid) << code << ": " << qPrintable(result.error);
        return result.values.value(0);
    }
    // Runs `code`, which must fail, and gives the error text.
    QString error(const char* code)
    {
        const KV::LuaResult result = script.state().run(code);
        EXPECT_FALSE(result.valid) << code;
        return result.error;
    }

    // Declared before the script, which is given a pointer to this window's projectLifecycle;
    // members are destroyed in reverse order, so the script goes first.
    EInterface window;
    KVS::Script script{KVS::Script::CoreBindings, nullptr, &window.projectLifecycle()};
};

TEST_F(ProgramFunctions, ProjectsOfTheMainWindow)
{
    EXPECT_EQ(value("return KV.projectCount()").toInt(), 0);
    // With no project open, projectCount() is 0, so the first and third index are both 0, one past
    // the end, and -1 lies before the start.
    for (const char* code : {"return KV.projectAt(0) == nil", "return KV.projectAt(-1) == nil",
                             "return KV.projectAt(KV.projectCount()) == nil", "return KV.currentProject() == nil",
                             "return KV.currentEngine() == nil"})
        EXPECT_TRUE(value(code).toBool()) << code;
}

TEST_F(ProgramFunctions, EnginesByName)
{
    EXPECT_TRUE(value("return KV.engineByName('') == nil").toBool());
    EXPECT_TRUE(value("return KV.engineByName('absent') == nil").toBool());
    EXPECT_TRUE(value("return KV.engineByName('scripted') ~= nil").toBool());
    EXPECT_TRUE(value("return KV.engineByName('scripted') == KV.engineList().scripted").toBool());
    // The engine table is keyed by name, so Lua's # would not count it and the loop does;
    // 'scripted' is the one entry.
    EXPECT_EQ(value("local n = 0 for name in pairs(KV.engineList()) do n = n + 1 end return n").toInt(), 1);
    // Each call gives a new table; changing it changes nothing.
    EXPECT_TRUE(value("local list = KV.engineList() list.scripted = nil "
                      "return KV.engineList() ~= list and KV.engineList().scripted ~= nil")
                    .toBool());
}

TEST_F(ProgramFunctions, EmptyProjectsNeedAnEngineThatMakesThem)
{
    auto* tabs = window.findChild<QTabBar*>();
    const int before = tabs->count();
    EXPECT_TRUE(value("return KV.emptyProject('absent', 0) == nil").toBool());
    EXPECT_TRUE(value("return KV.emptyProject('scripted', 0) == nil").toBool());
    EXPECT_EQ(tabs->count(), before);
    EXPECT_EQ(window.projectCount(), 0u);
}

TEST_F(ProgramFunctions, ProjectFromFileChecksItsArguments)
{
    // Covers too few arguments, a number as path, a number as flag, a table as parent and one
    // argument too many. Either message passes; when the first is not found, the snippet runs
    // again for the second check.
    for (const char* code : {"KV.projectFromFile('/a/b.def')", "KV.projectFromFile()",
                             "KV.projectFromFile(1, true)", "KV.projectFromFile('/a/b.def', 1)",
                             "KV.projectFromFile({}, '/a/b.def', true)",
                             "KV.projectFromFile(nil, '/a/b.def', true, 4)"})
        EXPECT_TRUE(error(code).contains(QStringLiteral("projectFromFile: a path and a flag expected"))
                    || error(code).contains(QStringLiteral("ParentProject expected")))
            << code;
    // No engine opens the file.
    EXPECT_TRUE(value("return KV.projectFromFile('/a/b.def', false) == nil").toBool());
    // A leading nil selects the form with a parent project, here with none.
    EXPECT_TRUE(value("return KV.projectFromFile(nil, '/a/b.def', true) == nil").toBool());
    EXPECT_EQ(window.projectCount(), 0u);
}

TEST_F(ProgramFunctions, ErrorsShowTheScriptErrorBox)
{
    MessageBoxCloser closer;
    EXPECT_FALSE(script.fromString(QStringLiteral("KV.projectFromFile('/a/b.def')")));
    EXPECT_FALSE(script.fromString(QStringLiteral("x = = 1")));
    // Neither earlier text defined main, so this calls nil and gives the third error.
    EXPECT_FALSE(script.call("main"));
    EXPECT_TRUE(script.fromString(QStringLiteral("function main() after = 'ran' end")));
    EXPECT_TRUE(script.call("main"));
    EXPECT_EQ(script["after"], QStringLiteral("ran"));
    ASSERT_EQ(closer.titles, QStringList(QVector<QString>(3, QStringLiteral("Script error!")).toList()));
    EXPECT_TRUE(closer.texts.at(0).contains(QStringLiteral("projectFromFile: a path and a flag expected")));
    EXPECT_TRUE(closer.texts.at(1).startsWith(QStringLiteral("[string \"x = = 1\"]:1:")));
    EXPECT_TRUE(closer.texts.at(2).contains(QStringLiteral("attempt to call a nil value")));
}

// Records what the project functions ask for and opens nothing.
class RecordingOpener : public KVS::ProjectOpener
{
public:
    struct Request
    {
        EEngine* engine;
        int type;
        KV::ParentProject* parent;
        KV::Archive* archive;
        QString path;
        unsigned flags;
    };

    KV::Project* newProject(EEngine* engine, int type, unsigned flags) override
    {
        requests.push_back({engine, type, nullptr, nullptr, QString(), flags});
        return nullptr;
    }
    KV::Project* openProject(KV::ParentProject* parent, KV::Archive& archive, const QString& path,
                             unsigned flags) override
    {
        // Null engine and type -1 mark a request that came through openProject. The archive is
        // kept by address so that the test can compare identity.
        requests.push_back({nullptr, -1, parent, &archive, path, flags});
        return nullptr;
    }

    std::vector<Request> requests;
};

TEST(ProjectOpeners, TheScriptsOpenerGetsTheProjectsWithTheScriptFlags)
{
    EInterface window;
    RecordingOpener opener;
    KVS::Script script{KVS::Script::CoreBindings, nullptr, &opener};
    for (const char* code : {"KV.emptyProject('scripted', 3)", "KV.emptyProject('absent', 3)",
                             "KV.projectFromFile('/a/b.def', true)", "KV.projectFromFile(nil, '/a/c.def', false)"})
        EXPECT_TRUE(script.state().run(code).valid) << code;

    // Four calls give three requests, as the unknown engine 'absent' never reaches the opener.
    ASSERT_EQ(opener.requests.size(), 3u);
    EXPECT_EQ(opener.requests[0].engine, EEngine::fromName(QStringLiteral("scripted")));
    EXPECT_EQ(opener.requests[0].type, 3);
    EXPECT_EQ(opener.requests[0].flags, 6u);
    // The script's boolean shows up as 1 added to the flags: true gives 7, false gives 6, the
    // value newProject also gets.
    for (const auto& [request, path, flags] : {std::make_tuple(opener.requests[1], "/a/b.def", 7u),
                                                std::make_tuple(opener.requests[2], "/a/c.def", 6u)}) {
        EXPECT_EQ(request.parent, nullptr);
        EXPECT_EQ(request.archive, KV::FileSystemArchive::instance());
        EXPECT_EQ(request.path, QLatin1String(path));
        EXPECT_EQ(request.flags, flags);
    }
    EXPECT_EQ(window.projectCount(), 0u);
}

TEST(ScriptErrors, PresetFunctionsAreAbsentWithoutTheirFlag)
{
    MessageBoxCloser closer;
    // Without flags KV still exists but is empty, so toolBar is nil and calling it fails.
    KVS::Script script(0);
    EXPECT_FALSE(script.fromString(QStringLiteral("KV.toolBar('main')")));
    ASSERT_EQ(closer.titles, QStringList{QStringLiteral("Script error!")});
    EXPECT_TRUE(closer.texts.first().contains(QStringLiteral("toolBar")));
}

} // namespace
