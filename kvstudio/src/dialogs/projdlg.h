#pragma once

#include <QDialog>

class Ui_ProjDlg;

// The new-project template chooser: the project template scripts of the program and of
// every engine, one tab per group, each with its name and picture.
class ProjDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ProjDlg(QWidget* parent);
    ~ProjDlg() override;

    // The chosen template script relative to the resource folder, without ".lua"; empty
    // when there is no tab or nothing is chosen.
    QString getScript() const;

private:
    Ui_ProjDlg* m_ui;
};
