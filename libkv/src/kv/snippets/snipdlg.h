#pragma once

#include "kv/kvglobal.h"
#include "kv/snippets/snipfieldsmodel.h"

#include <QDialog>

class Ui_SnipDlg;

namespace KV {
class Interface;
class ProjectFile;
}

// Creates and edits one snippet file: its code with the engine's highlighting, its fields,
// a preview through the real expansion and a translation source. A loaded snippet is saved
// back to its file; closing with unsaved changes asks first.
class KV_EXPORT SnipDlg : public QDialog
{
    Q_OBJECT
public:
    // Loads `text` when it names an existing file; otherwise `text` is the initial code.
    SnipDlg(const KV::Interface* iface, const QString& text);
    ~SnipDlg() override;

    // The snippet file text of the editor's state.
    QString toString() const;
    bool isModified() const { return m_modified; }
    // Asks before dropping unsaved changes.
    void reject() override;

private slots:
    void on_saveBut_clicked();
    void on_previewBut_clicked();
    void on_saveTSBut_clicked();
    void on_insertBut_clicked();
    void on_add_clicked();
    void on_del_clicked();
    void on_up_clicked();
    void on_down_clicked();

private:
    void load(const QString& path);
    // Writes `text` as UTF-8 through a safe save; false (after telling the user) on failure.
    bool write(const QString& path, const QString& text);
    int selectedRow() const;
    void selectRow(int row);
    void setModified() { m_modified = true; }

    Ui_SnipDlg* ui;
    const KV::Interface* m_iface;
    KV::ProjectFile* m_document = nullptr;
    QString m_path;
    QString m_name;
    SnipFieldsModel m_fields;
    bool m_modified = false;
};
