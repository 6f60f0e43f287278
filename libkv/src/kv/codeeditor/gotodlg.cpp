/*
 * Presets a spin box, maps the button box to accept or reject, and leaves the number readable
 * through getValue().
 */
#include "gotodlg.h"

#include "ui_gotodlg.h"

#include "kv/core/interface.h"

GoToDlg::GoToDlg(QWidget* parent, int value) : QDialog(parent), ui(new Ui_GoToDlg)
{
    ui->setupUi(this);
    adjustSize();
    ui->spinBox->setValue(value);
    // With the number selected, typing replaces it.
    ui->spinBox->selectAll();
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // With no published interface the window icon stays unset.
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("code_goto")));
}

GoToDlg::~GoToDlg()
{
    delete ui;
}

int GoToDlg::getValue() const
{
    return ui->spinBox->value();
}
