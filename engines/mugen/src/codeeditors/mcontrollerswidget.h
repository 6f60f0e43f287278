#pragma once

#include "mugenglobal.h"

#include "sctrls/sctrlmanager.h"

#include <QWidget>

class QListView;
class QModelIndex;
class QToolBar;

namespace KV {
class CodeEditor;
}

// The narrow panel beside the state editor's code editor that lists the state-controller
// templates: a double click inserts one at the text cursor, the toolbar makes a new one,
// edits or deletes the one last clicked. Everything written goes to the user's template
// folder. Its dialogs belong to its window, the main window.
class MControllersWidget : public QWidget
{
    Q_OBJECT
public:
    // `editor` is not owned.
    explicit MControllersWidget(KV::CodeEditor* editor);

    SCtrlManager& model() { return m_model; }

public slots:
    void sCtrlNew();
    // Edit and Delete act on the template last clicked, found again by its name: a rescan
    // may have moved its row.
    void sCtrlEdit();
    // Asks first; a template shipped with the program cannot be deleted.
    void sCtrlDel();
    void insertSCtrl(const QModelIndex& index);
    void selectSCtrl(const QModelIndex& index);

private:
    // The row of the template last clicked, -1 when it is gone.
    int selectedRow() const;
    // Writes `text` to `path` in the locale's encoding; tells the user when that fails.
    bool write(const QString& path, const QString& text);
    int codec() const;

    KV::CodeEditor* m_editor;
    QToolBar* m_toolBar;
    QListView* m_list;
    SCtrlManager m_model;
    QString m_selected;
};
