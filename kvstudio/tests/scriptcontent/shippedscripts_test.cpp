#include "scriptcontent/contentscript.h"

#include "shell/application.h"
#include "shell/eengine.h"
#include "shell/projectlifecycle.h"

#include "support/messageboxcloser.h"

#include <QFileInfo>

namespace {

using ShippedScripts = ContentScript;

// The file of a script the manager lists: its origin's scripts folder, the category, the name.
QString scriptFile(const KVS::ScriptManager::ScriptList& list, const QString& category, const QString& name)
{
    QString folder = Application::resourceFolder();
    if (list.engine)
        folder += QStringLiteral("/engines/") + EEngine::fromEngine(list.engine)->name();
    return folder + QStringLiteral("/scripts/") + category + QLatin1Char('/') + name + QStringLiteral(".lua");
}

TEST_F(ShippedScripts, EveryToolScriptAndProjectTemplateRunsWithoutABindingError)
{
    KVS::ScriptManager* manager = KVS::ScriptManager::instance();
    manager->update();
    int templates = 0;
    int scripts = 0;
    for (const KVS::ScriptManager::ScriptList& list : manager->lists()) {
        for (auto category = list.scripts.cbegin(); category != list.scripts.cend(); ++category) {
            // Other folders hold scripts that a tool runs with globals of its own (the throw
            // creator's); the user runs only these two kinds.
            if (category.key() != QLatin1String("tool") && category.key() != QLatin1String("project"))
                continue;
            for (const QString& name : category.value()) {
                const QString file = scriptFile(list, category.key(), name);
                ASSERT_TRUE(QFileInfo::exists(file)) << qPrintable(file);
                const unsigned before = window->projectCount();
                // A run as the program's: its own state, the window opening projects.
                KVS::Script run(KVS::Script::QtBindings | KVS::Script::CoreBindings, nullptr, &window->projectLifecycle());
                MessageBoxCloser answers(QMessageBox::Yes);
                KV::LuaResult result;
                EXPECT_TRUE(run.fromFile(file, &result)) << qPrintable(file) << ": " << qPrintable(result.error);
                if (category.key() == QLatin1String("project")) {
                    EXPECT_EQ(window->projectCount(), before + 1) << qPrintable(file);
                    ++templates;
                } else if (run.state().run("return type(main) == 'function'").values.value(0).toBool()) {
                    EXPECT_TRUE(run.call("main")) << qPrintable(file);
                }
                EXPECT_FALSE(answers.titles.contains(QStringLiteral("Script error!"))) << qPrintable(file);
                ++scripts;
            }
        }
    }
    EXPECT_EQ(templates, 5);
    EXPECT_GE(scripts, templates);
}

} // namespace
