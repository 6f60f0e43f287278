/*
 * Presents the log options and, through getInfo(), copies the state of the widgets into a plain
 * struct that can outlive the dialog.
 */
#include "vardlg.h"

#include "ui_vardlg.h"

#include "kv/core/interface.h"

VarDlg::VarDlg(QWidget* parent) : QDialog(parent), ui(new Ui_VarDlg)
{
    ui->setupUi(this);
    adjustSize();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("st_var_log")));
}

VarDlg::~VarDlg()
{
    delete ui;
}

VarDlgInfo VarDlg::getInfo() const
{
    VarDlgInfo info;
    // The third choice is the fallback, so it also applies when no button is checked.
    info.format = ui->radioButton->isChecked() ? 0 : ui->radioButton_2->isChecked() ? 1 : 2;
    info.onlyUsed = ui->checkBox_3->isChecked();
    // The box is inverted: checked means one name per line, unchecked means commas.
    info.commaSeparated = !ui->checkBox_4->isChecked();
    info.integers = ui->checkBox->isChecked();
    info.floats = ui->checkBox_2->isChecked();
    return info;
}
