// Switching the current editor, extra editor and workspace, the file tabs of the current
// editor and the Edit commands passed on to it.
#include "einterface.h"

#include "managers/actionlist.h"
#include "managers/actionmanager.h"
#include "managers/presetmanager.h"
#include "managers/toolbaritems.h"
#include "managers/toolbarmanager.h"
#include "search/equickfind.h"
#include "search/finddlgmlt.h"
#include "shell/eengine.h"
#include "shell/names.h"
#include "widgets/epanelwidget.h"
#include "widgets/panel.h"

#include "kv/editor/editor.h"
#include "kv/editor/extraeditor.h"
#include "kv/editor/fileeditor.h"
#include "kv/editor/workspace.h"
#include "kv/project/project.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QLabel>
#include <QListView>
#include <QStackedLayout>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>

namespace {

// Stop re-entry while the switcher or the file tabs are set back programmatically.
bool s_switchGuard = false;
// Set by fileTabChanged around its own setCurrentIndex, so the currentChanged signal that call
// sends returns at once instead of asking canSwitchOut a second time.
bool s_tabGuard = false;
// Set while the current editor is given the selected file again.
bool s_resyncGuard = false;

// Width setExtraWidth gives the right panel for debugging while m_debugPanelWidth holds no
// positive value.
constexpr int debugPanelWidth = 380;

// Matches on the action's object name, the same key editorSwitch hands to the engine to find the
// editor. Gives null when no action carries the name, so callers check the result before they use
// it.
QAction* editorAction(const KV::Editor* editor, const QList<QAction*>& actions)
{
    const QString name = QString::fromLatin1(editor->name());
    for (QAction* action : actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

KV::FileEditor* asFileEditor(KV::Editor* editor)
{
    return qobject_cast<KV::FileEditor*>(editor);
}

// The star is part of the tab's text, so updateEditorName builds the whole text again from the
// file instead of editing what the tab shows.
QString tabText(const KV::ProjectFile* file, bool modified)
{
    return file->displayName() + (modified ? QStringLiteral("*") : QString());
}

} // namespace

// Makes the given editor current, or leaves the window without one when it is null. The checks
// come first: the current editor may refuse to go, and the new one needs a visible switcher
// action. Only then are the old editor, workspace and extra editor shut down, so an early return
// keeps the old editor in place. File tabs, tool bars, panels and the action filter are then set
// from the new state.
void EInterface::switchEditor(KV::Editor* editor)
{
    if (s_switchGuard)
        return;
    KV::FileEditor* current = asFileEditor(m_currentEditor);
    if (current && !current->canSwitchOut()) {
        // By now the clicked action may hold the check mark, so it goes back to the editor that
        // stays. The guard stops any switch this would start.
        s_switchGuard = true;
        if (QAction* own = ::editorAction(current, m_editorActions->actions()))
            own->setChecked(true);
        s_switchGuard = false;
        return;
    }
    if (editor) {
        if (editor == m_currentEditor)
            return;
        QAction* switcher = ::editorAction(editor, m_editorActions->actions());
        if (!switcher)
            return;
        // A hidden switcher does not rule the editor out yet. An editor that takes no files is
        // asked to show itself, a file editor only when the project has files of its type; if the
        // action is still hidden after that, the switch is dropped.
        if (!switcher->isVisible()) {
            auto* fileEditor = asFileEditor(editor);
            const bool hasFiles = fileEditor && m_currentProject
                                  && !m_currentProject->filesByType(fileEditor->canEditFileType()).isEmpty();
            if (!fileEditor || hasFiles)
                EEngine::editorVisibility(editor, true);
            if (!switcher->isVisible())
                return;
        }
    }
    // Remembered because disconnectWork sets m_currentWorkspace to null and activating the new
    // editor may set another. It is only compared later, to tell whether the extra tool bar must
    // be filled again.
    KV::Workspace* previousWorkspace = m_currentWorkspace;
    disconnectEditor();
    disconnectWork();
    if (m_currentExtraEditor) {
        m_currentExtraEditor->deactivate();
        m_currentExtraEditor = nullptr;
    }
    // Stays disconnected until the tabs are built again. The first addTab makes tab 0 current, and
    // fileTabChanged would then write 0 over the selection the project remembers.
    disconnect(m_fileTabs, &QTabBar::currentChanged, this, &EInterface::fileTabChanged);
    while (m_fileTabs->count() > 0)
        m_fileTabs->removeTab(m_fileTabs->count() - 1);
    m_currentEditor = editor;
    // Without an editor only the second tab stays usable, and the left panel is shown whatever its
    // View toggle says. Index 1 is chosen before tab 0 is disabled.
    if (!editor) {
        m_leftTabs->setCurrentIndex(1);
        m_leftTabs->setTabEnabled(0, false);
        m_leftPanel->setTitle(tr("Project"));
        switchExtraEditor(nullptr, 0);
        switchWorkspace(nullptr);
        m_extraToolBarManager->setItems(nullptr, false);
        m_editorToolBarManager->setItems(nullptr, false);
        m_leftPanel->show();
    } else {
        // Reads m_currentEditor, so it must follow the assignment above. Connecting before
        // activate lets a modified signal sent during activation reach updateEditorName.
        connectEditor();
        editor->activate();
        // Needed when the switch came from code, as from updateEditorName, and not from a click on
        // the action.
        if (QAction* switcher = ::editorAction(editor, m_editorActions->actions()))
            switcher->setChecked(true);
        const QString name = QString::fromLatin1(editor->name());
        if (auto* fileEditor = asFileEditor(editor); fileEditor && m_currentProject) {
            const int type = fileEditor->canEditFileType();
            const QList<KV::ProjectFile*> files = m_currentProject->filesByType(type);
            for (KV::ProjectFile* file : files) {
                const int tab = m_fileTabs->addTab(tabText(file, file->isModified()));
                m_fileTabs->setTabToolTip(tab, file->fileName());
            }
            m_fileTabs->setVisible(tabVisibility(files));
            connect(m_fileTabs, &QTabBar::currentChanged, this, &EInterface::fileTabChanged);
            // setCurrentIndex sends no signal when the index stays the same. With three tabs the
            // bar already stands on 0, so a selected file 0 needs the direct call, while a
            // selected file 2 reaches fileTabChanged through the connection made above.
            const int selected = int(m_currentProject->selectedFile(type));
            if (selected == m_fileTabs->currentIndex())
                fileTabChanged(selected);
            else
                m_fileTabs->setCurrentIndex(selected);
        }
        const unsigned areas = editor->areas();
        KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr;
        showEditorToolBars(*editor, !previousWorkspace || previousWorkspace != m_currentWorkspace);
        m_leftPanel->setVisible(m_viewToggles[0]->isChecked() && (areas & KV::Editor::EditorPanel));
        const bool showRight =
            m_currentExtraEditor && m_viewToggles[1]->isChecked() && (areas & KV::Editor::ExtraPanel);
        m_rightPanel->setVisible(debuggerRunning() || showRight);
        // With showRight false, the panel can be visible here only because the debugger runs.
        // Passing null then makes switchExtraEditor pick the default debug editor.
        if (!showRight && m_rightPanel->isVisible())
            switchExtraEditor(nullptr, 0);
        // If tab 0 is current already, setCurrentIndex(0) below changes nothing and sends no
        // signal, so the new editor's panel is chosen here. Page 0 of the stack serves editors
        // without a panel.
        if (m_leftTabs->currentIndex() == 0) {
            KVS::Panel* panel = presets ? presets->editorPanel(name) : nullptr;
            m_leftStack->setCurrentIndex(panel ? m_leftStack->indexOf(panel) : 0);
        }
        m_leftPanel->setTitle(editorTitle(*editor));
        m_leftTabs->setTabEnabled(0, true);
        m_leftTabs->setCurrentIndex(0);
        // Comes after setTitle, because it adds the star to whatever title the panel has at that
        // moment.
        updateEditorName();
        if (m_currentProject)
            m_currentProject->setOption(QStringLiteral("lastEditor"), name);
    }
    if (m_actionList && m_currentEngine) {
        // The filter array points into these byte arrays, so they must live until setFilter has
        // returned. There are at most three names for four slots, which leaves at least one null
        // at the end: an editor and a workspace without an extra editor give two names and two
        // nulls.
        QByteArray names[3];
        const char* filter[4] = {};
        int count = 0;
        if (m_currentEditor)
            names[count++] = m_currentEditor->name();
        if (m_currentExtraEditor)
            names[count++] = m_currentExtraEditor->name();
        if (m_currentWorkspace)
            names[count++] = m_currentWorkspace->name();
        for (int i = 0; i < count; ++i)
            filter[i] = names[i].constData();
        m_currentEngine->actionManager()->list()->setFilter(filter);
        m_actionDock->setVisible(m_viewToggles[3]->isChecked());
    } else if (m_actionDock) {
        m_actionDock->hide();
    }
    updateProjStatus();
}

// The title is the text of the switcher action, so it is empty for an editor without an action in
// the group.
QString EInterface::editorTitle(const KV::Editor& editor) const
{
    QAction* switcher = ::editorAction(&editor, m_editorActions->actions());
    return switcher ? switcher->text() : QString();
}

// Fills the editor tool bar on each call. The extra tool bar is emptied when the editor does not
// ask for it; otherwise it is filled only after a change of workspace, first with the common
// "extra" items and then with those named after the workspace, and is left alone when the
// workspace is the same.
void EInterface::showEditorToolBars(const KV::Editor& editor, bool workspaceChanged)
{
    KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr;
    m_editorToolBarManager->setItems(presets ? presets->toolBar(QString::fromLatin1(editor.name())) : nullptr, false);
    if (!(editor.areas() & KV::Editor::ExtraToolBar)) {
        m_extraToolBarManager->setItems(nullptr, false);
    } else if (workspaceChanged) {
        const QString workspace = m_currentWorkspace ? QString::fromLatin1(m_currentWorkspace->name()) : QString();
        m_extraToolBarManager->setItems(presets ? presets->toolBar(QStringLiteral("extra")) : nullptr, false);
        m_extraToolBarManager->setItems(presets ? presets->toolBar(workspace) : nullptr, true);
    }
}

// Joins the window to m_currentEditor, which must be set. The search signals end at the window
// itself and are connected for any kind of editor, the rest only for a file editor. The editor's
// own connections are not unique ones, so each call has to be paired with disconnectEditorCommands
// or a command would run twice.
void EInterface::connectEditor()
{
    connect(m_quickFind, &EQuickFind::doFind, this, &EInterface::quickFind, Qt::UniqueConnection);
    connect(m_quickFind, &EQuickFind::doReplace, this, &EInterface::quickReplace, Qt::UniqueConnection);
    if (m_findMulti)
        connectFindWindow();
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (!editor)
        return;
    connect(editor, &KV::FileEditor::modified, this, &EInterface::updateEditorName);
    // The Edit menu's actions fire these signals of the window, so they need not know which editor
    // is current.
    connect(this, &EInterface::editUndo, editor, &KV::FileEditor::undo);
    connect(this, &EInterface::editRedo, editor, &KV::FileEditor::redo);
    connect(this, &EInterface::editorNew, editor, &KV::FileEditor::create);
    connect(this, &EInterface::editorOpen, editor, &KV::FileEditor::open);
    connect(this, &EInterface::editorSave, editor, &KV::FileEditor::save);
    connect(this, &EInterface::editorSaveAs, editor, &KV::FileEditor::saveAs);
    connect(this, &EInterface::editCut, editor, &KV::FileEditor::cut);
    connect(this, &EInterface::editCopy, editor, &KV::FileEditor::copy);
    connect(this, &EInterface::editPaste, editor, &KV::FileEditor::paste);
}

// Expects m_findMulti to exist, which connectEditor checks first. The unique connections allow a
// call for each new editor without one search being carried out twice.
void EInterface::connectFindWindow()
{
    connect(m_findMulti, &FindDlgMlt::doFind, this, &EInterface::find, Qt::UniqueConnection);
    connect(m_findMulti, &FindDlgMlt::doReplace, this, &EInterface::replace, Qt::UniqueConnection);
}

// Undoes connectEditor but leaves the editor active and current. It finds the editor through
// m_currentEditor, so it has to run before that pointer is cleared.
void EInterface::disconnectEditorCommands()
{
    if (!m_currentEditor)
        return;
    disconnect(m_quickFind, &EQuickFind::doFind, this, &EInterface::quickFind);
    disconnect(m_quickFind, &EQuickFind::doReplace, this, &EInterface::quickReplace);
    if (m_findMulti) {
        disconnect(m_findMulti, &FindDlgMlt::doFind, this, &EInterface::find);
        disconnect(m_findMulti, &FindDlgMlt::doReplace, this, &EInterface::replace);
    }
    if (KV::FileEditor* editor = asFileEditor(m_currentEditor)) {
        // Every connection from the window's command signals to this editor.
        disconnect(this, nullptr, editor, nullptr);
        disconnect(editor, &KV::FileEditor::modified, this, &EInterface::updateEditorName);
    }
}

// The connections go first, so a modified signal sent while the file is taken away no longer
// reaches updateEditorName. The editor then lets go of its file, is deactivated, and the pointer
// is cleared last because the steps before it use it. Does nothing when no editor is current.
void EInterface::disconnectEditor()
{
    if (!m_currentEditor)
        return;
    disconnectEditorCommands();
    if (KV::FileEditor* editor = asFileEditor(m_currentEditor))
        editor->setCurrentFile(nullptr);
    m_currentEditor->deactivate();
    m_currentEditor = nullptr;
}

// Needs m_currentWorkspace to be set already. disconnectWork is its counterpart.
void EInterface::connectWork()
{
    auto* status = m_statusLabels[2];
    // Matched by name at run time: if clicked() or statusClicked() were renamed, the code would
    // still compile and the click would do nothing.
    connect(status, SIGNAL(clicked()), m_currentWorkspace, SLOT(statusClicked()));
    // The indexes follow the order of zoomCommands, from which initMenus fills m_zoomActions:
    // reset, fit, out, in.
    connect(m_zoomActions[0], &QAction::triggered, m_currentWorkspace, &KV::Workspace::zoomActual);
    connect(m_zoomActions[1], &QAction::triggered, m_currentWorkspace, &KV::Workspace::zoomFit);
    connect(m_zoomActions[2], &QAction::triggered, m_currentWorkspace, &KV::Workspace::zoomOut);
    connect(m_zoomActions[3], &QAction::triggered, m_currentWorkspace, &KV::Workspace::zoomIn);
}

// Cuts every connection from the status label and the zoom actions to this workspace, whatever the
// signal, so one added to connectWork for these senders needs no change here. The page shown in
// m_editorArea stays; switchWorkspace picks the next one.
void EInterface::disconnectWork()
{
    if (!m_currentWorkspace)
        return;
    disconnect(m_statusLabels[2], nullptr, m_currentWorkspace, nullptr);
    for (QAction* zoom : m_zoomActions)
        disconnect(zoom, nullptr, m_currentWorkspace, nullptr);
    m_currentWorkspace->deactivate();
    m_currentWorkspace = nullptr;
}

// Shows the workspace's page, or page 0 when there is no workspace or it has no widget. In the
// second case the workspace still becomes current, connected and active.
void EInterface::switchWorkspace(KV::Workspace* workspace)
{
    if (!workspace) {
        disconnectWork();
        m_editorArea->setCurrentIndex(0);
        return;
    }
    if (workspace == m_currentWorkspace)
        return;
    disconnectWork();
    // Set before connectWork, which takes the workspace from this member.
    m_currentWorkspace = workspace;
    connectWork();
    workspace->activate();
    QWidget* page = workspace->widget();
    if (!page) {
        m_editorArea->setCurrentIndex(0);
        return;
    }
    // A page is added on its first use and stays in the layout afterwards, so its destroyed signal
    // is connected just once.
    if (m_editorArea->indexOf(page) < 0) {
        connect(page, &QObject::destroyed, this, &EInterface::workWidgetDestroyed);
        m_editorArea->addWidget(page);
    }
    m_editorArea->setCurrentWidget(page);
}

// Counts down so that a removal does not shift the pages still to be checked, and stops before
// page 0, which switchWorkspace falls back on.
void EInterface::workWidgetDestroyed(QObject* object)
{
    // Only the object's QObject part is left: it is looked up by address.
    for (int i = m_editorArea->count() - 1; i > 0; --i) {
        if (static_cast<QObject*>(m_editorArea->widget(i)) == object)
            m_editorArea->removeWidget(m_editorArea->widget(i));
    }
}

// Replaces the extra editor and sets the right panel's width and contents. Asking for the one
// already shown does nothing, except while the debugger runs. The View toggle is not looked at
// here; switchEditor applies it after the new editor has been activated.
void EInterface::switchExtraEditor(KV::ExtraEditor* extra, unsigned width)
{
    if (extra && extra == m_currentExtraEditor && !debuggerRunning())
        return;
    if (m_currentExtraEditor) {
        m_currentExtraEditor->deactivate();
        disconnect(m_currentExtraEditor, &KV::ExtraEditor::modified, this, &EInterface::updateExtraEditorName);
    }
    if (!extra && debuggerRunning()) {
        extra = defaultExtraEditor(ExtraEditorDebug);
        // Runs once control is back in the event loop, after the panel has been given its page and
        // shown at the end of this method.
        QTimer::singleShot(0, this, &EInterface::setExtraWidth);
    } else if (m_extraWidth > 0) {
        // A saved width goes before the one passed in and is used once. If the panel was 250 wide
        // when debugging began, setExtraWidth stored 250; the next switch without the debugger
        // restores 250 and zeroes the store, and the one after that uses the width argument again.
        m_rightPanel->setWidth(m_extraWidth);
        m_extraWidth = 0;
    } else {
        m_rightPanel->setWidth(int(width));
    }
    m_currentExtraEditor = extra;
    if (extra) {
        connect(extra, &KV::ExtraEditor::modified, this, &EInterface::updateExtraEditorName);
        extra->activate();
        KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr;
        KVS::Panel* panel = presets ? presets->extraPanel(QString::fromLatin1(extra->name())) : nullptr;
        m_rightStack->setCurrentIndex(panel ? m_rightStack->indexOf(panel) : 0);
        m_rightPanel->setTitle(extra->displayName());
        updateExtraEditorName();
    } else {
        m_rightStack->setCurrentIndex(0);
    }
    m_rightPanel->setVisible(m_currentExtraEditor != nullptr);
}

// Zero means that no width is stored. Repeated calls while debugging therefore keep the width from
// before the first one and do not store the debug width over it.
void EInterface::setExtraWidth()
{
    if (m_extraWidth == 0)
        m_extraWidth = m_rightPanel->width();
    m_rightPanel->setWidth(m_debugPanelWidth > 0 ? m_debugPanelWidth : debugPanelWidth);
}

// With no action or no engine the editor is null, which makes switchEditor leave the window
// without one, provided the current editor lets go.
void EInterface::editorSwitch(QAction* action)
{
    KV::Editor* editor =
        action && m_currentEngine ? m_currentEngine->editor(action->objectName()) : nullptr;
    switchEditor(editor);
}

// Picks an editor afresh from the switcher actions. The current one is dropped first, without
// asking canSwitchOut, so switchEditor cannot return early because the same editor is current. The
// checked action is kept if it is visible and on the main tool bar; otherwise the first visible,
// checkable action takes over.
void EInterface::updateCurrEd()
{
    disconnectEditor();
    QAction* checked = m_editorActions->checkedAction();
    KVS::ToolBarItems* main =
        m_currentEngine ? m_currentEngine->presetManager()->toolBar(QStringLiteral("main")) : nullptr;
    if (checked && checked->isVisible() && main && main->contains(checked)) {
        editorSwitch(checked);
        return;
    }
    // Unchecked first, so that when the loop finds no usable action checkedAction() gives null and
    // the window ends up without an editor.
    if (checked)
        checked->setChecked(false);
    for (QAction* action : m_editorActions->actions()) {
        if (action->isVisible() && action->isCheckable()) {
            action->setChecked(true);
            break;
        }
    }
    editorSwitch(m_editorActions->checkedAction());
}

// Restarts the current editor without changing which one it is or its connections. The file is
// read before deactivate and handed back after activate, since the editor may let go of it in
// between.
void EInterface::refreshCurrentEditor()
{
    if (!m_currentEditor)
        return;
    KV::FileEditor* fileEditor = asFileEditor(m_currentEditor);
    KV::ProjectFile* file = fileEditor ? fileEditor->currentFile() : nullptr;
    m_currentEditor->deactivate();
    switchExtraEditor(nullptr, 0);
    m_currentEditor->activate();
    if (fileEditor)
        fileEditor->setCurrentFile(file);
    updateProjStatus();
}

// Tab 1 always shows page 1 of the stack. For the other tab the page depends on the current
// editor, with page 0 when it has no panel.
void EInterface::editorTabChanged(int index)
{
    if (index == 1) {
        m_leftStack->setCurrentIndex(1);
        return;
    }
    KVS::PresetManager* presets = m_currentEngine ? m_currentEngine->presetManager() : nullptr;
    KVS::Panel* panel = m_currentEditor && presets
                            ? presets->editorPanel(QString::fromLatin1(m_currentEditor->name()))
                            : nullptr;
    m_leftStack->setCurrentIndex(panel ? m_leftStack->indexOf(panel) : 0);
}

// One tab leaves nothing to switch to, so the bar is then shown only if the option lets the user
// close it there.
bool EInterface::tabVisibility(const QList<KV::ProjectFile*>& files) const
{
    return files.size() > 1 || option(QLatin1String(KVS::Names::canCloseEditor), false).toBool();
}

// Gives the editor the file whose tab became current. Tab indexes and the project's file indexes
// for this type are the same, so the index goes straight to the project.
void EInterface::fileTabChanged(int index)
{
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (index < 0 || s_tabGuard || !editor || !m_currentProject)
        return;
    const int type = editor->canEditFileType();
    if (!editor->canSwitchOut()) {
        // The bar has already moved, so it is set back to the file the project still has selected.
        s_tabGuard = true;
        m_fileTabs->setCurrentIndex(int(m_currentProject->selectedFile(type)));
        s_tabGuard = false;
        return;
    }
    // The selection is stored before the file is fetched, because file(type) is asked without an
    // index.
    m_currentProject->setSelectedFile(type, unsigned(index));
    KV::ProjectFile* file = m_currentProject->file(type);
    editor->setCurrentFile(file);
    // Sent in the editor's name. No file counts as writable.
    emit editor->writable(!file || !file->isReadOnly());
}

// The tab bar has moved its tab by itself; the project follows, so that a tab's index remains the
// file's index for fileTabClosed and updateEditorName.
void EInterface::fileTabMoved(int from, int to)
{
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (editor && m_currentProject && from >= 0 && to >= 0)
        m_currentProject->moveFile(editor->canEditFileType(), unsigned(from), unsigned(to));
}

// Closes one file of the current type. The editor is asked first, then it lets go of the file,
// then the project removes it, and the tab goes last. Nothing has changed yet when one of the
// checks returns.
void EInterface::fileTabClosed(int index)
{
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (!editor || !m_currentProject || index < 0)
        return;
    const int type = editor->canEditFileType();
    const QList<KV::ProjectFile*> files = m_currentProject->filesByType(type);
    if (index >= files.size())
        return;
    KV::ProjectFile* file = files.at(index);
    if (!file || !editor->canClose(file))
        return;
    // What could be lost is the content, which may belong to another file than the tab's own. If
    // that content file is itself among the project's files, it stays there after the tab is
    // closed and the user need not be asked about discarding it.
    KV::ProjectFile* counted = file;
    bool member = false;
    if (KV::ProjectFile* document = file->contentFile(); document && document != file) {
        counted = document;
        member = m_currentProject->filesWithIDs().contains(document);
    }
    if (!member && !editor->canDiscard(static_cast<const KV::ProjectFile*>(counted)))
        return;
    const bool wasCurrent = index == m_fileTabs->currentIndex();
    if (wasCurrent) {
        // The editor must not hold the file when the project removes it below. If it was the last
        // of its type, the editor is shut down as well, which clears m_currentEditor.
        editor->setCurrentFile(nullptr);
        if (files.size() == 1)
            disconnectEditor();
    }
    if (counted == m_currentProject->mainFile() && counted->refCount() == 2) {
        // The main file stays loaded: its unsaved changes go, through undo as far as its
        // steps reach and then from storage.
        const int steps = qMax(1, counted->option(QLatin1String(KVS::Names::undoLimit), 64).toInt());
        // Ends at the first unmodified state. The step limit is at least 1 even for an option of
        // 0, and it ends the loop when undo cannot clear the modified mark.
        for (int step = 0; step < steps && counted->isModified(); ++step)
            counted->undo();
        if (counted->isModified() && counted->fileExists())
            counted->fromFile(*counted->archive(), counted->fileName(), 0, nullptr);
    }
    m_currentProject->removeFile(type, unsigned(index));
    const QList<KV::ProjectFile*> remaining = m_currentProject->filesByType(type);
    // After disconnectEditor above, or a switch to another editor, the tabs are no longer this
    // editor's to change.
    if (!remaining.isEmpty() && m_currentEditor == editor) {
        // The tab bar tells which tab is current now, so the project selects the file shown.
        m_fileTabs->removeTab(index);
        m_fileTabs->setVisible(tabVisibility(remaining));
    }
}

// Runs when the editor reports a change and at the end of a switch. It first makes sure that the
// editor shows the file the project has selected, and then puts the star on the tab or, when the
// bar is hidden, in the panel's title.
void EInterface::updateEditorName()
{
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (!editor || !m_currentProject)
        return;
    const bool modified = editor->isModified();
    if (modified) {
        // Places found before the change may no longer fit the content.
        m_quickResults.clear();
        m_findResults.clear();
    }
    const int type = editor->canEditFileType();
    const QList<KV::ProjectFile*> files = m_currentProject->filesByType(type);
    if (!files.isEmpty()) {
        int position = -1;
        for (int i = 0; i < files.size() && position < 0; ++i) {
            KV::ProjectFile* entry = files.at(i);
            // The editor may hold the content file and not the project's entry for it, so both
            // count as a match. Without a match position stays -1.
            if (entry == editor->currentFile() || (entry && entry->contentFile() == editor->currentFile()))
                position = i;
        }
        // Showing the selected file again happens once: an editor that cannot take the
        // file would otherwise send us back here for ever.
        if (position != int(m_currentProject->selectedFile(type)) && !s_resyncGuard) {
            s_resyncGuard = true;
            editor->deactivate();
            // With the pointer cleared, switchEditor neither asks canSwitchOut nor returns because
            // this editor is current already.
            m_currentEditor = nullptr;
            if (!editor->isActive())
                switchEditor(editor);
            s_resyncGuard = false;
            return;
        }
    }
    const int current = m_fileTabs->currentIndex();
    if (m_fileTabs->isVisible() && current >= 0 && current < files.size())
        m_fileTabs->setTabText(current, tabText(files.at(current), modified));
    QString title = m_leftPanel->title();
    // The old star goes before a new one is added, so repeated calls never pile them up: "Name*"
    // becomes "Name" and then "Name*" again.
    if (title.endsWith(QLatin1Char('*')))
        title.chop(1);
    if (m_fileTabs->isHidden() && modified)
        title += QLatin1Char('*');
    m_leftPanel->setTitle(title);
}

// Builds the title anew from the display name, so there is no old star to remove.
void EInterface::updateExtraEditorName()
{
    m_rightPanel->setTitle(m_currentExtraEditor ? m_currentExtraEditor->displayName()
                                                      + (m_currentExtraEditor->isModified() ? QStringLiteral("*")
                                                                                           : QString())
                                                : QString());
}

// Without an engine there is no preset manager to ask, so the items come from the static start
// tool bar.
void EInterface::updateMainToolbar()
{
    m_mainToolBarManager->setItems(m_currentEngine ? m_currentEngine->presetManager()->toolBar(QStringLiteral("main"))
                                                   : KVS::PresetManager::startToolBar(),
                                   false);
}

// Acts on file editors only. A value other than Cut or Copy pastes.
void EInterface::execAction(EClipboardManager::Action action)
{
    KV::FileEditor* editor = asFileEditor(m_currentEditor);
    if (!editor)
        return;
    if (action == EClipboardManager::Cut)
        editor->cut();
    else if (action == EClipboardManager::Copy)
        editor->copy();
    else
        editor->paste();
}
