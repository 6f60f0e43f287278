#pragma once

#include "mugenglobal.h"

#include <QDialog>

class Ui_ExpDlg;

// Asks whether an export takes every item of an archive or one group of it. It changes
// nothing: the editor reads group() after an accepted exec().
class ExpDlg : public QDialog
{
    Q_OBJECT
public:
    // `icon` names the application icon of the command that opens it.
    ExpDlg(QWidget* parent, const char* icon);
    ~ExpDlg() override;

    // -1 for every item, else the group to export (0 included).
    int group() const;

private:
    Ui_ExpDlg* m_ui;
};
