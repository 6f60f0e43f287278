#pragma once

#include "shell/eclipboardmanager.h"

#include <QDialog>

class Ui_ClipDlg;

// The modeless clipboard window: Cut and Copy let the current editor act, then keep what
// landed on the system clipboard under a name; Paste puts an item back and lets the editor
// paste it.
class ClipDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ClipDlg(QWidget* parent);
    ~ClipDlg() override;

    void retranslate();
    EClipboardManager* items() { return &m_items; }

signals:
    void execAction(EClipboardManager::Action action);

public slots:
    void showDlg();
    void on_bCut_clicked();
    void on_bCopy_clicked();
    void on_bPaste_clicked();
    void on_bRemove_clicked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Clears the clipboard, has the editor act, and keeps what it put there.
    void takeFromEditor(EClipboardManager::Action action);
    // The first selected row; negative without a selection.
    int selectedRow() const;

    Ui_ClipDlg* m_ui;
    EClipboardManager m_items;
};
