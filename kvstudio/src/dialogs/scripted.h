#pragma once

#include "managers/actionmanager.h"
#include "managers/iconmanager.h"

#include <QDialog>

class LuaCodeDocument;
class QComboBox;
class QListView;
class QModelIndex;
class QStringListModel;
class Ui_ScriptEd;

namespace KV {
class CodeEditor;
class Interface;
} // namespace KV

namespace KVS {
class ProjectOpener;
}

// The script editor: browses the scripts of the resource folder by engine and category,
// edits, saves and runs one, and writes a translation source for it. Unsaved changes are
// dropped without a question. A run's scripts open projects through `projects`.
class ScriptEd : public QDialog
{
    Q_OBJECT

public:
    ScriptEd(KV::Interface* interface, KVS::ProjectOpener* projects);
    ~ScriptEd() override;

    // Appends UTF-8 `text` to the open editor's text output, without a line break.
    static void debugOutput(const char* text);
    // Writes the Qt translation source of the script saved at `scriptFile` whose text is
    // `code` to `target`; false when the target cannot be written.
    static bool writeTranslationSource(const QString& target, const QString& scriptFile, const QString& code);

    // The folder of the listed scripts; empty while the list is empty.
    const QString& scriptFolder() const { return m_scriptFolder; }

public slots:
    void sNew();
    void sOpen();
    void sSave();
    void sSaveAs();
    void sRun();
    void sTrans();
    void engChanged(int index);
    void categChanged(int index);
    void currChanged(const QModelIndex& current, const QModelIndex& previous);

private:
    void load(const QString& path);
    void save(const QString& path);

    Ui_ScriptEd* m_ui;
    KVS::ActionManager m_actionManager;
    KVS::IconManager m_iconManager;
    KV::CodeEditor* m_editor;
    LuaCodeDocument* m_document;
    QStringListModel* m_scriptModel;
    QListView* m_scriptList;
    QComboBox* m_categoryBox;
    QComboBox* m_engineBox;
    KVS::ProjectOpener* m_projects;
    QString m_resourcePath;
    QString m_scriptFolder;
};
