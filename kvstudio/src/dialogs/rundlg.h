#pragma once

#include <QDialog>

class QAbstractItemModel;
class QModelIndex;
class Ui_RunDlg;

// Picks the engine program a run starts, from the engine's list of programs.
class RunDlg : public QDialog
{
    Q_OBJECT

public:
    // `last`: the row chosen before, selected and scrolled to.
    RunDlg(QWidget* parent, QAbstractItemModel* instances, unsigned int last);
    ~RunDlg() override;

    // The first selected row; -1 without a selection.
    int selectedIndex() const;

private slots:
    void on_list_doubleClicked(const QModelIndex& index);

private:
    Ui_RunDlg* m_ui;
};
