#pragma once

#include "mugenglobal.h"

#include <QDialog>

class MCodeDocument;
class Ui_SCtrlEdit;

namespace KV {
class CodeEditor;
}

// Edits the text of one state-controller template in a code editor with the state-file
// syntax. The caller reads the edited text from text() after an accepted exec().
class SCtrlEditDialog : public QDialog
{
    Q_OBJECT
public:
    // `parent` is the main window.
    SCtrlEditDialog(const QString& text, QWidget* parent);
    // Detaches the document from the editor before deleting it.
    ~SCtrlEditDialog() override;

    QString text() const;
    KV::CodeEditor* editor() const { return m_editor; }

private slots:
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    Ui_SCtrlEdit* m_ui;
    MCodeDocument* m_document;
    KV::CodeEditor* m_editor;
};
