#pragma once

#include "mugenglobal.h"

#include "kv/editor/codefileeditor.h"

#include <QPointer>

class MControllersWidget;

// The editor of state files ("states", project file type 4) in the shared code workspace,
// with the state-controller template panel to the right of the code editor while it shows
// a file.
class MStFileEditor : public KV::CodeFileEditor
{
    Q_OBJECT
public:
    explicit MStFileEditor(KV::CodeWorkspace* workspace);
    ~MStFileEditor() override;

    QAction* action() const override;
    // The program owns the editor: releasing deletes it.
    void release() override;
    const char* name() const override;
    void retranslate() override;
    int canEditFileType() const override;
    // The template panel is shown exactly while there is a file.
    void setCurrentFile(KV::ProjectFile* file) override;

    MControllersWidget* controllersWidget() const;

public slots:
    // The outline shows the file's variable usage instead of its code tree.
    void varList(bool on);
    // Asks for options and inserts the project's variable usage at the cursor.
    void varLog();
    // The state tools: each runs its dialog for one use and inserts what it composed.
    void palFXEditor();
    // Writes nothing.
    void offsetViewer();
    void throwCreator();
    void selectedItem(const QModelIndex& index) override;

signals:
    // Follows visible(bool): the state tools work while the editor is visible.
    void enabled(bool on);

private:
    // Lives in the workspace's layout, which may go first.
    QPointer<MControllersWidget> m_controllers;
    bool m_varList = false;

    void declareVariableActions();
    // The switch action of the editor `name` is shown: the project has files of its kind.
    bool hasFiles(const char* name) const;
    // Tells that the project lacks animations or sprites; false then.
    bool checkAnimations() const;
    // Inserts at the code editor's cursor, replacing its selection, as one edit.
    void insertText(const QString& text);
    void showOutline();
};
