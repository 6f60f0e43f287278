#include "window/modalanswers.h"
#include "window/windowtest.h"

#include "dialogs/scripted.h"
#include "managers/actionmanager.h"
#include "managers/configmanager.h"
#include "shell/names.h"

#include "kv/codeeditor/codeeditor.h"
#include "support/kvtest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

#include <map>

namespace {

bool isAction(const QAction* action, const char* name)
{
    const KVS::ActionInfo* info = KVS::ActionManager::info(action);
    return info && info->name == QLatin1String(name);
}

// The icon size of the shown toolbar that holds the action `name`; 0 when none shows it.
int toolBarIconSize(QWidget* window, const char* name)
{
    for (QToolBar* bar : window->findChildren<QToolBar*>()) {
        if (!bar->isVisible())
            continue;
        for (QAction* action : bar->actions())
            if (isAction(action, name))
                return bar->iconSize().width();
    }
    return 0;
}

TEST_F(WindowTest, TheOptionsDialogSwitchesTheWorkspacePreset)
{
    window->resize(1200, 800);
    window->show();
    std::map<std::string, int> sizes;
    for (const char* preset : {"Pinnacle", "Trellis", "Neo"}) {
        ModalAnswers answers;
        answers.then([preset](QWidget* dialog) {
            auto* box = dialog->findChild<QComboBox*>(QStringLiteral("preset"));
            auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("applyBut"));
            auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeBut"));
            if (!box || !apply || !close)
                return false;
            box->setCurrentText(QLatin1String(preset));
            apply->click();
            if (std::string(preset) == "Pinnacle") {
                auto* shortcuts = dialog->findChild<QTableView*>(QStringLiteral("atalhos"));
                if (shortcuts && shortcuts->window()->isVisible())
                    dialog->grab().save(KVTest::outputPath(QStringLiteral("options.png")));
            }
            close->click();
            return true;
        });
        window->toolsOptions();
        EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Options")}) << preset << ": no warning";
        EXPECT_EQ(KVS::ConfigManager::instance()->values.value(QLatin1String(KVS::Names::preset)).toString(),
                  QLatin1String(preset));
        QApplication::processEvents();
        sizes[preset] = toolBarIconSize(window.get(), "file_new");
    }
    // Each preset lays out the start toolbar with its own button size.
    EXPECT_GT(sizes["Pinnacle"], sizes["Neo"]);
    EXPECT_GT(sizes["Neo"], sizes["Trellis"]);
    EXPECT_GT(sizes["Trellis"], 0);
    window->grab().save(KVTest::outputPath(QStringLiteral("preset-neo.png")));
}

TEST_F(WindowTest, TheScriptEditorRunsACodeSnippetFromTheToolsMenu)
{
    window->show();
    QString shown;
    ModalAnswers answers;
    answers.then([&shown](QWidget* dialog) {
        auto* editor = qobject_cast<ScriptEd*>(dialog);
        if (!editor)
            return false;
        const QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
        const QList<QPlainTextEdit*> texts = editor->findChildren<QPlainTextEdit*>();
        if (boxes.size() < 2 || texts.size() < 2)
            return false;
        boxes.at(1)->setCurrentIndex(2);
        texts.at(0)->setPlainText(
            QStringLiteral("print('running')\nfunction codeSnippet()\n  return 'trigger1 = Time > ' .. 6 * 7\nend"));
        for (QAction* action : editor->findChild<QToolBar*>()->actions())
            if (isAction(action, "script_run"))
                action->trigger();
        shown = texts.at(1)->toPlainText();
        editor->grab().save(KVTest::outputPath(QStringLiteral("scripteditor.png")));
        editor->reject();
        return true;
    });
    window->toolsScript();
    EXPECT_EQ(answers.titles, QStringList{QStringLiteral("Script Editor")});
    EXPECT_EQ(shown, QStringLiteral("running\ntrigger1 = Time > 42"));
}

TEST_F(WindowTest, TheScriptEditorShowsAShippedScriptInTheCodeEditor)
{
    window->show();
    KV::CodeEditor* shownIn = nullptr;
    QString text;
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
        auto* editor = qobject_cast<ScriptEd*>(dialog);
        if (!editor)
            return false;
        const QList<QComboBox*> boxes = editor->findChildren<QComboBox*>();
        auto* code = editor->findChild<KV::CodeEditor*>();
        if (boxes.size() < 2 || !code)
            return false;
        // The engine's own common scripts: the throw tool's.
        boxes.at(0)->setCurrentIndex(boxes.at(0)->findData(QStringLiteral("mugen")));
        boxes.at(1)->setCurrentIndex(0);
        for (QListView* list : editor->findChildren<QListView*>()) {
            const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                               QStringLiteral("Throw"), 1, Qt::MatchExactly);
            if (!found.isEmpty())
                list->setCurrentIndex(found.first());
        }
        code->setFocus();
        code->setCurrentLine(12, KV::CodeEditor::LineVisible);
        QApplication::processEvents();
        shownIn = code;
        text = code->toPlainText();
        editor->grab().save(KVTest::outputPath(QStringLiteral("scripteditor_shipped.png")));
        editor->reject();
        return true;
    });
    window->toolsScript();
    ASSERT_TRUE(shownIn);
    EXPECT_TRUE(text.contains(QLatin1String("function"))) << qPrintable(text.left(200));
}

} // namespace
