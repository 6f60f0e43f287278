/*
 * Drives the script editor dialog through its child widgets and checks listing, loading, running,
 * saving and the translation source it writes. The fixture prepares script files once, rescans the
 * ScriptManager and then builds an editor on a main window for each test. Runs go from the text
 * pane through sRun() to the output pane, with some errors shown in message boxes. Tests that open
 * modal windows set up something to answer them first, a MessageBoxCloser or a timer.
 */
#include "dialogs/scripted.h"

#include "shell/einterface.h"
#include "managers/scripting/scriptmanager.h"
#include "scripting/scriptingtest.h"
#include "shell/names.h"
#include "shell/projectlifecycle.h"

#include "kv/codeeditor/codeeditor.h"
#include "kv/widgets/menu.h"
#include "support/messageboxcloser.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFile>
#include <QListView>
#include <QPlainTextEdit>
#include <QRect>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ScriptingTest::resources;
using ScriptingTest::writeFile;

class ScriptEditor : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        writeFile(resources() + QStringLiteral("/scripts/tool/sub/x.lua"), "x = 1\n");
        writeFile(resources() + QStringLiteral("/engines/scripted/scripts/tool/own.lua"), "own = 1\n");
        // Order matters: the files exist before update() scans, and the scan comes before any
        // editor of this suite is built.
        KVS::ScriptManager::instance()->update();
    }

    // Index 0 is the engine box, 1 the category box, in the order findChildren gives them; adding
    // a combo box to the dialog can shift these.
    QComboBox* box(int index) const { return editor.findChildren<QComboBox*>().at(index); }
    QListView* scriptList() const
    {
        // A combo box's popup is a QListView as well, so the script list is told apart by its
        // QStringListModel.
        for (QListView* view : editor.findChildren<QListView*>()) {
            if (qobject_cast<QStringListModel*>(view->model()))
                return view;
        }
        return nullptr;
    }
    QPlainTextEdit* textEditor() const { return editor.findChildren<QPlainTextEdit*>().at(0); }
    QPlainTextEdit* output() const { return editor.findChildren<QPlainTextEdit*>().at(1); }
    // The cast holds because scriptList() returns a view only after testing its model for this
    // type.
    QStringList names() const { return static_cast<QStringListModel*>(scriptList()->model())->stringList(); }

    EInterface window;
    ScriptEd editor{&window, &window.projectLifecycle()};
};

TEST_F(ScriptEditor, ListsTheGeneralToolScriptsFirst)
{
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Script Editor"));
    EXPECT_EQ(box(0)->currentText(), QStringLiteral("All engines"));
    EXPECT_EQ(box(1)->currentText(), QStringLiteral("Tool"));
    EXPECT_TRUE(names().contains(QStringLiteral("sub/x")));
    EXPECT_FALSE(names().contains(QStringLiteral("own")));
    EXPECT_EQ(editor.scriptFolder(), resources() + QStringLiteral("/scripts/tool"));

    // Entry 1 is the engine 'scripted': general scripts such as sub/x vanish and the folder moves
    // to the engine's own.
    box(0)->setCurrentIndex(1);
    EXPECT_EQ(names(), QStringList{QStringLiteral("own")});
    EXPECT_EQ(editor.scriptFolder(), resources() + QStringLiteral("/engines/scripted/scripts/tool"));

    // No scripts of the category: empty list, no folder.
    box(1)->setCurrentIndex(0);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(editor.scriptFolder().isEmpty());
}

TEST_F(ScriptEditor, ChoosingAScriptLoadsIt)
{
    const int row = names().indexOf(QStringLiteral("sub/x"));
    ASSERT_GE(row, 0);
    scriptList()->setCurrentIndex(scriptList()->model()->index(row, 0));
    EXPECT_EQ(textEditor()->toPlainText(), QStringLiteral("x = 1\n"));
    editor.sNew();
    EXPECT_TRUE(textEditor()->toPlainText().isEmpty());
}

TEST_F(ScriptEditor, SnippetRunsShowTheirOutput)
{
    // Entry 2 runs the text as a snippet: codeSnippet() is called and its result appended.
    // debugOutput adds no line breaks and nothing for nil, so 'a', 2 and 'abc' make "a2abc".
    box(1)->setCurrentIndex(2);
    textEditor()->setPlainText(
        QStringLiteral("debugOutput('a') debugOutput(2) debugOutput(nil)\nfunction codeSnippet() return 'abc' end"));
    editor.sRun();
    EXPECT_EQ(output()->toPlainText(), QStringLiteral("a2abc"));
    // A second run starts with an empty output.
    textEditor()->setPlainText(QStringLiteral("function codeSnippet() error('no') end"));
    editor.sRun();
    EXPECT_TRUE(output()->toPlainText().isEmpty());
}

TEST_F(ScriptEditor, ToolRunsCallMainAndShowOnlyTheTextsErrors)
{
    MessageBoxCloser closer;
    // A tool text without main is no error: the text itself runs and no box appears.
    textEditor()->setPlainText(QStringLiteral("debugOutput('loaded')"));
    editor.sRun();
    EXPECT_TRUE(closer.titles.isEmpty());
    EXPECT_EQ(output()->toPlainText(), QStringLiteral("loaded"));
    textEditor()->setPlainText(QStringLiteral("function main() debugOutput('main') end"));
    editor.sRun();
    EXPECT_EQ(output()->toPlainText(), QStringLiteral("main"));
    textEditor()->setPlainText(QStringLiteral("function main( end"));
    editor.sRun();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Script error!")});
}

TEST_F(ScriptEditor, PrintAndTheTextsErrorsShowInTheOutput)
{
    MessageBoxCloser closer;
    textEditor()->setPlainText(QStringLiteral("print('a', 2, nil, true)\ndebugOutput('b')\nprint()"));
    editor.sRun();
    // print puts tabs between its arguments and a newline at the end; debugOutput adds neither, so
    // the newline after b comes from the empty print().
    EXPECT_EQ(output()->toPlainText(), QStringLiteral("a\t2\tnil\ttrue\nb\n"));
    EXPECT_TRUE(closer.titles.isEmpty());

    // The error keeps its box and also stays in the pane, with its line, after what was printed.
    textEditor()->setPlainText(QStringLiteral("print('before')\n\nerror('broken')"));
    editor.sRun();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Script error!")});
    const QString shown = output()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("before\n"))) << qPrintable(shown);
    // error() stands on the third line, after a blank one, hence ":3:".
    EXPECT_TRUE(shown.contains(QStringLiteral(":3: broken"))) << qPrintable(shown);
}

TEST_F(ScriptEditor, TranslationNeedsASavedScript)
{
    MessageBoxCloser closer;
    editor.sNew();
    editor.sTrans();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Error!")});
    EXPECT_EQ(closer.texts, QStringList{QStringLiteral("You must save the script before use this function.")});
}

TEST(ScriptTranslation, SourceHoldsTheNameTheFolderAndEveryTranslatedText)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("x.ts"));
    // Hello appears twice but is expected once, at its first place. The call with a space before
    // the parenthesis and the one with single quotes are not picked up, and \" stays escaped in
    // the output.
    const QString code = QStringLiteral("a = translate(\"Hello\") b = translate(\"Bye\")\nc = translate(\"Hello\")\n"
                                        "d = translate(\"Fish & <chips>\") e = translate (\"Spaced\") "
                                        "f = translate('Single') g = translate(\"say \\\"hi\\\"\")");
    ASSERT_TRUE(ScriptEd::writeTranslationSource(target, QStringLiteral("/res/scripts/tool/sub/x.lua"), code));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto message = [](const char* source, const char* comment) {
        return QStringLiteral("\t<message>\n\t\t<source>%1</source>\n\t\t<translation type=\"unfinished\">"
                              "</translation>\n\t\t<comment>%2</comment>\n\t</message>\n")
            .arg(QLatin1String(source), QLatin1String(comment));
    };
    // The script x and its folder sub come first, then the texts in order. Comments are the path
    // below scripts/ without the ending; the folder's comment is its category, tool.
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                                            "<TS version=\"2.0\">\n<context>\n\t<name>QScriptManager</name>\n")
                             + message("x", "tool/sub/x") + message("sub", "tool") + message("Hello", "tool/sub/x")
                             + message("Bye", "tool/sub/x") + message("Fish &amp; &lt;chips&gt;", "tool/sub/x")
                             + message("say \\\"hi\\\"", "tool/sub/x") + QStringLiteral("</context>\n</TS>");
    EXPECT_EQ(QString::fromUtf8(file.readAll()), expected);

    // A script directly in its category has no folder entry.
    ASSERT_TRUE(ScriptEd::writeTranslationSource(target, QStringLiteral("/res/scripts/tool/y.z.lua"), QString()));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The entry name is cut at the first dot, giving y, while the comment drops just .lua and
    // keeps tool/y.z.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                             "<TS version=\"2.0\">\n<context>\n\t<name>QScriptManager</name>\n")
                  + message("y", "tool/y.z") + QStringLiteral("</context>\n</TS>"));
    // A folder cannot be written over.
    EXPECT_FALSE(ScriptEd::writeTranslationSource(folder.path(), QStringLiteral("x.lua"), QString()));
}

TEST(ScriptEditorSettings, EachCodeOptionTurnsItsSettingOff)
{
    using Formatting = KV::CodeEditor::SyntaxFormatting;
    const struct
    {
        const char* option;
        bool Formatting::*setting;
    } rows[] = {
        {"code_line_numbers", &Formatting::lineNumbers},       {"code_highlight_line", &Formatting::highlightLine},
        {"code_highlight_blocks", &Formatting::highlightBlocks}, {"code_folding_markers", &Formatting::foldingMarkers},
        {"code_paren_matching", &Formatting::parenMatching},
    };
    EInterface window;
    // Each round turns one option off and the others on, so an option wired to the wrong setting
    // fails in some round. The editor is built after the options are set.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        for (const auto& other : rows)
            window.setOption(QLatin1String(other.option), other.option != row.option);
        ScriptEd editor(&window, &window.projectLifecycle());
        auto* code = editor.findChild<KV::CodeEditor*>();
        ASSERT_TRUE(code);
        for (const auto& other : rows)
            EXPECT_EQ(code->syntaxFormatting().*other.setting, other.option != row.option) << other.option;
        EXPECT_EQ(code->syntaxFormatting().lineColor, window.color(QStringLiteral("line")));
        EXPECT_EQ(code->syntaxFormatting().blockRangeColor, window.color(QStringLiteral("block_range")));
        EXPECT_EQ(code->document(), editor.findChild<QPlainTextEdit*>()->document());
    }
    // An invalid QVariant replaces the values of the last round, which left code_paren_matching
    // off.
    for (const auto& row : rows)
        window.setOption(QLatin1String(row.option), QVariant());
}

TEST(ScriptEditorWindow, AToolScriptSavedAsJoinsTheToolsMenu)
{
    EInterface window;
    const QString path = resources() + QStringLiteral("/scripts/tool/Saved here.lua");
    QFile::remove(path);
    const auto menuHas = [&window](const QString& text) {
        const QList<QAction*> entries = window.menu(KVS::Names::toolsMenu)->actions();
        return std::any_of(entries.cbegin(), entries.cend(), [&text](const QAction* a) { return a->text() == text; });
    };
    ASSERT_FALSE(menuHas(QStringLiteral("Saved here")));
    // The editor writes a script and saves it as a new tool; then it closes.
    bool asked = false;
    bool saved = false;
    QTimer answers;
    // toolsScript() blocks while the editor is open, so this timer does the user's part. The first
    // tick on the editor sets the text and queues sSaveAs, a tick on the file dialog accepts the
    // path, and a later tick on the editor rejects it, which lets toolsScript() return.
    QObject::connect(&answers, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            // The name field ignores a selected file while it has the focus.
            if (QWidget* focused = dialog->focusWidget())
                focused->clearFocus();
            dialog->selectFile(path);
            // QFileDialog::accept() is protected; through QDialog it is public and still calls the
            // override.
            static_cast<QDialog*>(dialog)->accept();
            // If the dialog is still open at a further tick, saved is already true and it is
            // rejected, so that it does not block the editor.
            if (saved)
                dialog->reject();
            saved = true;
        } else if (auto* editor = qobject_cast<ScriptEd*>(modal)) {
            if (saved) {
                editor->reject();
                return;
            }
            // Ticks between the queued call and the opening of the file dialog must not ask for a
            // second save.
            if (asked)
                return;
            asked = true;
            editor->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("function main() end\n"));
            // Queued: the file dialog's own loop must let this timer run again.
            QMetaObject::invokeMethod(editor, &ScriptEd::sSaveAs, Qt::QueuedConnection);
        }
    });
    answers.start(20);
    window.toolsScript();
    answers.stop();
    EXPECT_TRUE(saved);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(menuHas(QStringLiteral("Saved here")));
    // The file and the manager's entry for it are removed so that later tests do not list this
    // tool.
    QFile::remove(path);
    KVS::ScriptManager::instance()->update();
}

TEST(ScriptEditorWindow, TheMainWindowKeepsItsGeometry)
{
    EInterface window;
    MessageBoxCloser closer;
    window.toolsScript();
    EXPECT_EQ(closer.titles, QStringList{QStringLiteral("Script Editor")});
    // The default QRect() is null, so this fails if closing stored no geometry.
    EXPECT_FALSE(window.option(QLatin1String(KVS::Names::scriptGeometry), QRect()).toRect().isNull());
}

} // namespace
