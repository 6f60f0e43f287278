/*
 * Checks the definition, command and state editors on one shared code workspace, and the set of
 * editors the engine creates for the workspaces it is offered. load() turns a path into a
 * document, or into a command list around one, and keeps it in files; a test hands it to an editor
 * and looks at the workspace's text editor. TearDown() has to take the files off the editors and
 * the document off the workspace before it releases them. The interface hands out the switch
 * actions and decides through two pointers which workspaces the engine finds.
 */
#include "codeeditors/mcmdfileeditor.h"
#include "codeeditors/mcontrollerswidget.h"
#include "codeeditors/mdeffileeditor.h"
#include "codeeditors/mstfileeditor.h"
#include "document/mvarcodedocument.h"
#include "plugin/mengine.h"
#include "nodes/mcommands.h"
#include "variables/mvarlog.h"
#include "variables/vardlg.h"
#include "support/kvtest.h"
#include "support/workspaceinterface.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/code/textcodecs.h"
#include "kv/editor/codeworkspace.h"
#include "kv/editor/extraeditor.h"
#include "kv/graphics/graphicsworkspace.h"

#include <QApplication>
#include <QDirIterator>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Records the editor switch actions it hands out.
class EditorsInterface : public WorkspaceInterface
{
public:
    EditorsInterface() { setGlobalInterface(this); }
    ~EditorsInterface() override
    {
        setGlobalInterface(nullptr);
        // The actions are created without a parent, so the interface deletes them itself.
        qDeleteAll(switchActions);
    }
    QAction* editorAction(const QString& name, const KV::Translator*, unsigned textId) override
    {
        // A reference into the map: the new action is stored under its name, and asking again
        // returns the same one. Its text is the text number in digits, 5 becoming "5", which the
        // identity test compares.
        QAction*& a = switchActions[name];
        if (!a)
            a = new QAction(QString::number(textId));
        return a;
    }

    KV::Workspace* defaultWorkspace(DefaultWorkspaces which) override
    {
        // Null for a workspace the test has not set, which is how a test offers the engine fewer
        // workspaces.
        return which == WorkspaceCode ? code : which == WorkspaceGraphics ? graphics : nullptr;
    }

    QMap<QString, QAction*> switchActions;
    KV::Workspace* code = nullptr;
    KV::Workspace* graphics = nullptr;
};

class EditorsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { KV::TextCodecs::initialize(); }
    void SetUp() override
    {
        // The editors get a pointer to the workspace, so it is made first; as the earlier member
        // it is also destroyed after them.
        workspace = std::make_unique<KV::CodeWorkspace>(iface);
        def = std::make_unique<MDefFileEditor>(workspace.get(), iface);
        cmd = std::make_unique<MCmdFileEditor>(workspace.get());
        st = std::make_unique<MStFileEditor>(workspace.get());
    }
    void TearDown() override
    {
        // Each editor lets go of its file before the releases below, which may destroy it.
        for (KV::FileEditor* editor : {static_cast<KV::FileEditor*>(def.get()), static_cast<KV::FileEditor*>(cmd.get()),
                                       static_cast<KV::FileEditor*>(st.get())})
            editor->setCurrentFile(nullptr);
        workspace->setDocument(nullptr);
        for (KV::ProjectFile* file : files)
            file->release();
    }
    // A state, command or definition file read from disk the way a project lists it.
    KV::ProjectFile* load(const QString& path)
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        // The suffix decides, in lower case: cmd is a command file, def carries no code kind, and
        // the rest, such as cns or st, count as state files.
        const auto kind = suffix == QLatin1String("cmd") ? MCodeFile::CommandFile
                          : suffix == QLatin1String("def") ? MCodeFile::NoFile
                                                           : MCodeFile::StateFile;
        auto* document = new MVarCodeDocument(kind);
        // Set before the file is read, so that the text is loaded with parsing on.
        document->setOption(QStringLiteral("parseCode"), true);
        KV::ProjectFile* file = document;
        if (kind == MCodeFile::CommandFile) {
            auto* commands = new MCommands(document);
            // The list is attached to the still empty document, before its text is read.
            document->registerNodeFile(commands, KV::CodeNode::Group, MCommands::NodeIndex);
            // Gives up this function's own reference. The document is still used below, so from
            // here on it lives through the command list, and files holds only the list.
            document->release();
            file = commands;
        }
        files << file;
        EXPECT_TRUE(document->fromFile(*KV::FileSystemArchive::instance(), path, 0u, nullptr))
            << path.toStdString();
        return file;
    }
    // Follows the same suffix rule as load(), so a file always meets the editor for its kind.
    KV::FileEditor* editorFor(const QString& path) const
    {
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("def"))
            return def.get();
        if (suffix == QLatin1String("cmd"))
            return cmd.get();
        return st.get();
    }

    EditorsInterface iface;
    std::unique_ptr<KV::CodeWorkspace> workspace;
    std::unique_ptr<MDefFileEditor> def;
    std::unique_ptr<MCmdFileEditor> cmd;
    std::unique_ptr<MStFileEditor> st;
    QList<KV::ProjectFile*> files;
};

TEST_F(EditorsTest, EachEditorDeclaresItsIdentityActionsAndControls)
{
    // One row per editor: its identity, its switch action with the text number, the prefix of its
    // menu entries, its tree and its extra tools. Only the state editor has tools of its own.
    const struct
    {
        KV::FileEditor* editor;
        const char* name;
        int fileType;
        unsigned areas;
        const char* switchAction;
        int switchText;
        const char* prefix;
        const char* tree;
        QStringList tools;
    } cases[] = {{def.get(), "definitions", 0, 7, "editor_def", 5, "def", "def_tree", {}},
                 {cmd.get(), "commands", 6, 7, "editor_cmd", 18, "cmd", "cmd_tree", {}},
                 {st.get(), "states", 4, 5, "editor_st", 24, "st", "st_tree",
                  {"st_var_list", "st_var_log", "st_palfx", "st_offset", "st_throw"}}};
    for (const auto& c : cases) {
        EXPECT_STREQ(c.editor->name(), c.name);
        EXPECT_EQ(c.editor->canEditFileType(), c.fileType) << c.name;
        EXPECT_EQ(c.editor->areas(), c.areas) << c.name;
        QAction* action = c.editor->action();
        ASSERT_TRUE(action) << c.name;
        // The editor must use the very action the interface handed out under that name, not one of
        // its own with equal text.
        EXPECT_EQ(action, iface.switchActions.value(QLatin1String(c.switchAction))) << c.name;
        EXPECT_EQ(action->text(), QString::number(c.switchText));
        EXPECT_TRUE(iface.controls.contains(QLatin1String(c.tree))) << c.tree;
        QStringList inMenu;
        // Separators are left out, so only the order of the real entries counts.
        for (QAction* entry : iface.menu(c.name)->actions())
            if (!entry->isSeparator())
                inMenu << entry->text();
        const QString prefix = QLatin1String(c.prefix);
        // The five file commands come first, then the tools: the state menu runs from st_new to
        // st_saveas and goes on with st_var_list.
        const QStringList expected = QStringList{prefix + "_new", prefix + "_open", prefix + "_save",
                                                 prefix + "_saveas_utf8", prefix + "_saveas"}
                                     + c.tools;
        EXPECT_EQ(inMenu, expected) << c.name;
        for (const QString& name : expected)
            EXPECT_TRUE(iface.controls.contains(name)) << name.toStdString();
    }
    // These belong to the template panel and are looked up among the actions, not in the editor's
    // menu.
    for (const char* name : {"st_sctrl_new", "st_sctrl_edit", "st_sctrl_delete"})
        EXPECT_TRUE(iface.actions.contains(QLatin1String(name))) << name;
}

TEST_F(EditorsTest, StatePanelFollowsTheFileAndToolsFollowVisibility)
{
    // Without a file there is nothing to insert templates into, so the panel starts hidden and
    // hides again when the file is taken away.
    EXPECT_TRUE(st->controllersWidget()->isHidden());
    KV::ProjectFile* file = load(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns")));
    st->setCurrentFile(file);
    EXPECT_FALSE(st->controllersWidget()->isHidden());
    st->setCurrentFile(nullptr);
    EXPECT_TRUE(st->controllersWidget()->isHidden());

    QSignalSpy enabled(st.get(), &MStFileEditor::enabled);
    // The signal is emitted by hand in place of a real show or hide; each one must come out of the
    // editor once as enabled, with the same value.
    emit st->visible(false);
    emit st->visible(true);
    ASSERT_EQ(enabled.count(), 2);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
    EXPECT_TRUE(enabled.at(1).at(0).toBool());
}

// The variable list replaces the outline and jumps to the state that uses a variable; the
// log goes in at the cursor once its options are accepted.
TEST_F(EditorsTest, StateEditorListsAndLogsVariables)
{
    auto* states = dynamic_cast<MVarCodeDocument*>(load(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns"))));
    ASSERT_TRUE(states);
    // The scan that otherwise waits for a pause in typing.
    ASSERT_TRUE(QMetaObject::invokeMethod(states, "updateVars", Qt::DirectConnection));
    st->setCurrentFile(states);
    QTreeView* tree = nullptr;
    // The editor's tree is not known by name here; it is recognised by showing the outline of this
    // document.
    for (QTreeView* candidate : iface.trees)
        if (candidate->model() == states->model())
            tree = candidate;
    ASSERT_TRUE(tree);
    iface.actions.value(QStringLiteral("st_var_list"))->setChecked(true);
    EXPECT_EQ(tree->model(), states->variableModel());
    // Taking the file away and setting it again must keep the variable list, because the action is
    // still checked.
    st->setCurrentFile(nullptr);
    st->setCurrentFile(states);
    EXPECT_EQ(tree->model(), states->variableModel());

    QAbstractItemModel* model = states->variableModel();
    QModelIndex use;
    // The model has three levels: groups, variables and the uses of each variable. The loops stop
    // at the first variable that has a use and take its first one.
    for (int root = 0; root < model->rowCount() && !use.isValid(); ++root)
        for (int n = 0; n < model->rowCount(model->index(root, 0)) && !use.isValid(); ++n) {
            const QModelIndex variable = model->index(n, 0, model->index(root, 0));
            if (model->rowCount(variable) > 0)
                use = model->index(0, 0, variable);
        }
    ASSERT_TRUE(use.isValid());
    const int line = MVarLog::useLine(*states, use.internalId());
    ASSERT_GT(line, 0);
    st->activate();
    st->selectedItem(use);
    EXPECT_EQ(workspace->editor()->textCursor().blockNumber(), line);
    iface.actions.value(QStringLiteral("st_var_list"))->setChecked(false);
    EXPECT_EQ(tree->model(), states->model());

    const auto answerVarDlg = [](bool accept) {
        // Queued before varLog() opens its modal dialog and run by the event loop of that dialog.
        // Each call answers one dialog, so it has to be repeated before each varLog().
        QTimer::singleShot(0, [accept] {
            auto* dialog = qobject_cast<VarDlg*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            accept ? dialog->accept() : dialog->reject();
        });
    };
    QTextCursor top(states->begin());
    // The selected use moved the cursor; back at the top, the log must become the start of the
    // text.
    workspace->editor()->setTextCursor(top);
    const QString before = states->toPlainText();
    // A rejected dialog must leave the text as it was.
    answerVarDlg(false);
    st->varLog();
    EXPECT_EQ(states->toPlainText(), before);
    answerVarDlg(true);
    st->varLog();
    // The dialog is accepted unchanged, so the expected log is the one made from default options.
    const QString log = MVarLog::text({}, VarDlgInfo());
    EXPECT_TRUE(states->toPlainText().startsWith(log));
    // Inserted at position 0, the log leaves the cursor right behind it: a log of 80 characters
    // puts it at 80.
    EXPECT_EQ(workspace->editor()->textCursor().position(), log.size());
    st->deactivate();
}

TEST_F(EditorsTest, CommandEditorShowsTheCommandListOrNothing)
{
    KV::ProjectFile* commands = load(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cmd")));
    auto* document = dynamic_cast<KV::CodeDocument*>(commands->contentFile());
    ASSERT_TRUE(document);
    // The document itself finds its list.
    cmd->setCurrentFile(document);
    // Given the bare document, the editor must report the command list around it as its file.
    EXPECT_EQ(cmd->currentFile(), commands);
    EXPECT_EQ(workspace->editor()->document(), document);

    // A plain state document has no command list.
    KV::ProjectFile* states = load(KVTest::fixturePath(QStringLiteral("chars/ryuu/ryuu.cns")));
    cmd->setCurrentFile(states);
    // The editor refuses the file and ends up with none, and does not keep the list it had before.
    EXPECT_EQ(cmd->currentFile(), nullptr);
    cmd->setCurrentFile(commands);
    EXPECT_EQ(cmd->currentFile(), commands);
    // Without an organizer the pane is left alone.
    cmd->activate();
    EXPECT_TRUE(cmd->isActive());
}

// Every definition, command and state file of the fixtures opens in its editor.
TEST_F(EditorsTest, OpensEveryCodeFileOfTheFixtures)
{
    QStringList paths;
    QDirIterator it(KVTest::fixturePath(QString()), {"*.cns", "*.st", "*.cmd", "*.def"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The iterator promises no order; sorting makes the files run in the same one each time.
    paths.sort();
    // Guards against a wrong folder, where the loop would check nothing and still pass.
    ASSERT_GT(paths.size(), 10);
    for (const QString& path : paths) {
        KV::ProjectFile* file = load(path);
        KV::FileEditor* editor = editorFor(path);
        editor->setCurrentFile(file);
        EXPECT_EQ(editor->currentFile(), file) << path.toStdString();
        // A command list reaches its document through contentFile(); where that gives null, the
        // file is the document itself.
        auto* document = dynamic_cast<KV::CodeDocument*>(file->contentFile() ? file->contentFile() : file);
        ASSERT_TRUE(document);
        EXPECT_EQ(workspace->editor()->document(), document) << path.toStdString();
        EXPECT_EQ(workspace->editor()->toPlainText(), document->toPlainText()) << path.toStdString();
        // One block would mean that no line break was found in the file.
        EXPECT_GT(document->blockCount(), 1) << path.toStdString();
        editor->setCurrentFile(nullptr);
    }
}

// The engine makes its editors in the order of its editor table, the code editors on the
// shared code workspace (without that workspace none); its side editors either way, the stage
// editor last.
TEST_F(EditorsTest, EngineMakesTheCodeEditorsOnTheCodeWorkspace)
{
    QVector<KV::Editor*> editors;
    QVector<KV::ExtraEditor*> extraEditors;
    QVector<KV::Workspace*> workspaces;
    // Returns the names and also deletes the side editors and empties the list, so that the next
    // call to the engine starts with an empty one.
    const auto extraNames = [&extraEditors] {
        QStringList names;
        for (KV::ExtraEditor* extra : extraEditors)
            names << QLatin1String(extra->name());
        qDeleteAll(extraEditors);
        extraEditors.clear();
        return names;
    };
    // No workspace is set yet, so the engine can make side editors only.
    MEngine::instance()->initializeInterface(editors, extraEditors, workspaces);
    EXPECT_TRUE(editors.isEmpty());
    EXPECT_EQ(extraNames(), (QStringList{"thumbnails", "palettes", "controllers", "stage"}));
    iface.code = workspace.get();
    MEngine::instance()->initializeInterface(editors, extraEditors, workspaces);
    QStringList names;
    for (KV::Editor* editor : editors)
        names << QLatin1String(editor->name());
    EXPECT_EQ(names, (QStringList{"definitions", "commands", "states"}));
    EXPECT_EQ(extraNames(), (QStringList{"thumbnails", "palettes", "controllers", "stage"}));
    EXPECT_TRUE(workspaces.isEmpty());
    // The engine's editors sit on the fixture's workspace and are deleted here, while it still
    // exists.
    qDeleteAll(editors);
}

// With the graphics workspace too the sprite, animation and background editors follow the
// definition editor, the background editor driving the engine's controller side editor;
// the emulator page comes last.
TEST_F(EditorsTest, EngineMakesTheBackgroundEditorOnTheGraphicsWorkspace)
{
    KV::GraphicsWorkspace graphics(iface);
    iface.code = workspace.get();
    iface.graphics = &graphics;
    QVector<KV::Editor*> editors;
    QVector<KV::ExtraEditor*> extraEditors;
    QVector<KV::Workspace*> workspaces;
    MEngine::instance()->initializeInterface(editors, extraEditors, workspaces);
    QStringList names;
    for (KV::Editor* editor : editors)
        names << QLatin1String(editor->name());
    EXPECT_EQ(names, (QStringList{"definitions", "sprites", "animations", "backgrounds", "commands", "states",
                                  "emulator"}));
    ASSERT_EQ(extraEditors.size(), 4);
    // The order of the side editors counts: the controller editor is the third.
    EXPECT_STREQ(extraEditors.at(2)->name(), "controllers");
    // The editors use the local graphics workspace, so they must go before it leaves scope.
    qDeleteAll(editors);
    qDeleteAll(extraEditors);
    // The interface outlives this local workspace and must not keep a pointer to it.
    iface.graphics = nullptr;
}

} // namespace
