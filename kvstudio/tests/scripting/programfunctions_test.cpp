#include "managers/scripting/scriptmanager.h"

#include "shell/eengine.h"
#include "shell/einterface.h"

#include "kv/engineapi/engine.h"
#include "support/messageboxcloser.h"

#include <QTabBar>

#include <gtest/gtest.h>

namespace {

class ProgramFunctions : public ::testing::Test
{
protected:
    // Runs `code`, which must succeed, and gives its first result.
    QVariant value(const char* code)
    {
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

    EInterface window;
    KVS::Script script{KVS::Script::CoreBindings, nullptr, &window};
};

TEST_F(ProgramFunctions, ProjectsOfTheMainWindow)
{
    EXPECT_EQ(value("return KV.projectCount()").toInt(), 0);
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
    for (const char* code : {"KV.projectFromFile('/a/b.def')", "KV.projectFromFile()",
                             "KV.projectFromFile(1, true)", "KV.projectFromFile('/a/b.def', 1)",
                             "KV.projectFromFile({}, '/a/b.def', true)",
                             "KV.projectFromFile(nil, '/a/b.def', true, 4)"})
        EXPECT_TRUE(error(code).contains(QStringLiteral("projectFromFile: a path and a flag expected"))
                    || error(code).contains(QStringLiteral("ParentProject expected")))
            << code;
    // No engine opens the file.
    EXPECT_TRUE(value("return KV.projectFromFile('/a/b.def', false) == nil").toBool());
    EXPECT_TRUE(value("return KV.projectFromFile(nil, '/a/b.def', true) == nil").toBool());
    EXPECT_EQ(window.projectCount(), 0u);
}

TEST_F(ProgramFunctions, ErrorsShowTheScriptErrorBox)
{
    MessageBoxCloser closer;
    EXPECT_FALSE(script.fromString(QStringLiteral("KV.projectFromFile('/a/b.def')")));
    EXPECT_FALSE(script.fromString(QStringLiteral("x = = 1")));
    EXPECT_FALSE(script.call("main"));
    EXPECT_TRUE(script.fromString(QStringLiteral("function main() after = 'ran' end")));
    EXPECT_TRUE(script.call("main"));
    EXPECT_EQ(script["after"], QStringLiteral("ran"));
    ASSERT_EQ(closer.titles, QStringList(QVector<QString>(3, QStringLiteral("Script error!")).toList()));
    EXPECT_TRUE(closer.texts.at(0).contains(QStringLiteral("projectFromFile: a path and a flag expected")));
    EXPECT_TRUE(closer.texts.at(1).startsWith(QStringLiteral("[string \"x = = 1\"]:1:")));
    EXPECT_TRUE(closer.texts.at(2).contains(QStringLiteral("attempt to call a nil value")));
}

TEST(ScriptErrors, PresetFunctionsAreAbsentWithoutTheirFlag)
{
    MessageBoxCloser closer;
    KVS::Script script(0);
    EXPECT_FALSE(script.fromString(QStringLiteral("KV.toolBar('main')")));
    ASSERT_EQ(closer.titles, QStringList{QStringLiteral("Script error!")});
    EXPECT_TRUE(closer.texts.first().contains(QStringLiteral("toolBar")));
}

} // namespace
