/*
 * Edits state files in the shared code editor and adds tools that compose text for them. A tool
 * checks what it needs, runs a modal dialog, makes this the active editor if it is not, and hands
 * the result to insertText(); offsetViewer() only runs its dialog. The flag set by varList()
 * decides whether the outline holds the code tree or the variable usage, and selectedItem() reads
 * a clicked index by the same flag.
 */
#include "mstfileeditor.h"

#include "codeeditors/mcontrollerswidget.h"
#include "codeeditors/meditoractions.h"
#include "document/mvarcodedocument.h"
#include "texts/mtranslator.h"
#include "twoplayer/offsetdlg.h"
#include "twoplayer/palfxdlg.h"
#include "twoplayer/throw.h"
#include "twoplayer/throwdlg.h"
#include "twoplayer/throwscript.h"
#include "variables/mvarlog.h"
#include "variables/vardlg.h"

#include "kv/core/interface.h"
#include "kv/codeeditor/codeeditor.h"
#include "kv/editor/actiontable.h"
#include "kv/editor/codeworkspace.h"
#include "kv/project/project.h"
#include "kv/widgets/menu.h"

#include <QAction>
#include <QModelIndex>
#include <QTextCursor>

namespace {

const char* const allowSt[] = {"states", nullptr};

} // namespace

MStFileEditor::MStFileEditor(KV::CodeWorkspace* workspace)
    : KV::CodeFileEditor(workspace, "st_tree"), m_controllers(new MControllersWidget(workspace->editor()))
{
    connect(this, &KV::Editor::visible, this, &MStFileEditor::enabled);
    // The file commands take texts 26 to 30 and the tools declared below 31 to 35, while 24 titles
    // the menu, so a new command needs a number outside these.
    if (m_interface)
        MEditorActions::declareFileActions(*m_interface, allowSt, "states", "st", 26, this, true);
    declareVariableActions();
    workspace->addWidget(m_controllers);
    // Stays hidden until setCurrentFile() brings a file.
    m_controllers->hide();
}

void MStFileEditor::declareVariableActions()
{
    if (!m_interface)
        return;
    using Table = KV::ActionTable;
    const char* on = SIGNAL(enabled(bool));
    Table(*m_interface, allowSt, MTranslator::instance(), this)
        .make({{Table::InMenu, "st_var_list", 31, true, SLOT(varList(bool)), on},
               {Table::InMenu, "st_var_log", 32, false, SLOT(varLog()), on},
               {Table::InMenu, "st_palfx", 33, false, SLOT(palFXEditor()), on},
               {Table::InMenu, "st_offset", 34, false, SLOT(offsetViewer()), on},
               {Table::InMenu, "st_throw", 35, false, SLOT(throwCreator()), on}},
              m_interface->menu("states"));
}

MStFileEditor::~MStFileEditor()
{
    // Does nothing if the workspace has already deleted the panel, as the guarded pointer is null
    // then.
    delete m_controllers;
}

QAction* MStFileEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_st"), MTranslator::instance(), 24)
                       : nullptr;
}

void MStFileEditor::release()
{
    delete this;
}

const char* MStFileEditor::name() const
{
    return allowSt[0];
}

void MStFileEditor::retranslate()
{
    KV::CodeFileEditor::retranslate();
    if (m_interface)
        KV::trMenu(m_interface->menu("states"), *MTranslator::instance(), 24);
}

MControllersWidget* MStFileEditor::controllersWidget() const
{
    return m_controllers;
}

int MStFileEditor::canEditFileType() const
{
    return 4;
}

void MStFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    KV::CodeFileEditor::setCurrentFile(file);
    // Comes after the base has taken the file, since showOutline() reads m_currentFile.
    if (m_varList)
        showOutline();
    m_controllers->setVisible(file != nullptr);
}

void MStFileEditor::varList(bool on)
{
    // The flag is kept even without a file, and the next setCurrentFile() applies it.
    m_varList = on;
    if (m_currentFile)
        showOutline();
}

void MStFileEditor::showOutline()
{
    // A file that is no variable document falls back to its code tree, even with the flag set.
    auto* variables = dynamic_cast<MVarCodeDocument*>(m_currentFile);
    if (m_varList && variables)
        setCodeModel(variables->variableModel());
    else if (KV::CodeDocument* code = document())
        setCodeModel(code->model());
}

void MStFileEditor::selectedItem(const QModelIndex& index)
{
    if (!m_varList) {
        KV::CodeFileEditor::selectedItem(index);
        return;
    }
    const auto* variables = dynamic_cast<const MVarCodeDocument*>(m_currentFile);
    if (!m_active || !variables)
        return;
    // The index's internal id tells which use was clicked. A negative line means there is none to
    // go to: the cursor stays, but the code editor still gets the focus.
    const int line = MVarLog::useLine(*variables, index.internalId());
    if (line >= 0)
        workspace->editor()->setCurrentLine(unsigned(line), KV::CodeEditor::LineTop);
    workspace->editor()->setFocus();
}

void MStFileEditor::varLog()
{
    if (!m_interface)
        return;
    // Switched before the dialog opens, so cancelling leaves this editor active; palFXEditor() and
    // throwCreator() switch only after acceptance.
    if (!m_active)
        m_interface->switchEditor(this);
    VarDlgInfo info;
    {
        VarDlg dialog(m_interface->mainWindow());
        if (dialog.exec() != QDialog::Accepted)
            return;
        info = dialog.getInfo();
    }
    KV::Project* project = m_interface->currentProject();
    insertText(MVarLog::text(project ? project->files() : QList<KV::ProjectFile*>(), info));
}

void MStFileEditor::insertText(const QString& text)
{
    KV::CodeEditor* editor = workspace->editor();
    // textCursor() returns a copy, so the editor's own cursor moves past the new text only when
    // the copy is set back.
    QTextCursor cursor = editor->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    editor->setTextCursor(cursor);
}

bool MStFileEditor::hasFiles(const char* name) const
{
    // Callers test m_interface first. An editor that is missing or has no action counts as having
    // no files.
    KV::Editor* editor = m_interface->editor(name);
    QAction* action = editor ? editor->action() : nullptr;
    return action && action->isVisible();
}

bool MStFileEditor::checkAnimations() const
{
    if (hasFiles("sprites") && hasFiles("animations"))
        return true;
    // A question offering only OK is an information box.
    m_interface->ask(KV::Interface::Question, tr("No animation"),
                     tr("No animation found! To work, this function need animations and its sprites."),
                     KV::Interface::Ok, KV::Interface::Ok);
    return false;
}

void MStFileEditor::palFXEditor()
{
    if (!m_interface)
        return;
    if (!hasFiles("sprites")) {
        m_interface->ask(KV::Interface::Question, tr("No sprites"),
                         tr("No sprite found! To work, this function neeed sprites."), KV::Interface::Ok,
                         KV::Interface::Ok);
        return;
    }
    PalFXDlg dialog(m_interface);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!m_active)
        m_interface->switchEditor(this);
    insertText(dialog.effect().controllerText());
}

void MStFileEditor::offsetViewer()
{
    if (!m_interface || !checkAnimations())
        return;
    OffsetDlg dialog(m_interface);
    dialog.exec();
}

void MStFileEditor::throwCreator()
{
    if (!m_interface || !checkAnimations())
        return;
    // Declared outside the block so that the entries outlive the dialog, which is gone before the
    // script runs.
    Throw record;
    {
        ThrowDlg dialog(m_interface);
        if (dialog.exec() != QDialog::Accepted)
            return;
        record = dialog.getThrow();
    }
    if (!m_active)
        m_interface->switchEditor(this);
    const KV::LuaResult result = ThrowScript::run(ThrowScript::path(m_interface->resourcePath()), record);
    // A failed script inserts nothing: its message is no state text.
    if (!result.valid) {
        m_interface->ask(KV::Interface::Critical, tr("Script error!"), result.error, KV::Interface::Ok,
                         KV::Interface::Ok);
        return;
    }
    // The script's first value is the text; if it returned none, value(0) is a default value and
    // an empty text is inserted.
    insertText(result.values.value(0).toString());
}
