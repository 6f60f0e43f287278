#pragma once

#include "variables/vardlginfo.h"

#include <QDialog>

class Ui_VarDlg;

// Asks for the options of a variable log.
class VarDlg : public QDialog
{
    Q_OBJECT
public:
    explicit VarDlg(QWidget* parent);
    ~VarDlg() override;

    VarDlgInfo getInfo() const;

private:
    Ui_VarDlg* ui;
};
