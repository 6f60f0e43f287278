/*
 * Shows the dialog for the identifiers of added sounds and turns the state of its widgets into an
 * AddSomInfo.
 */
#include "addsom.h"
#include "ui_addsom.h"

#include "groupdialogs/dialogicon.h"

AddSom::AddSom(QWidget* parent, bool stepEnabled) : QDialog(parent), m_ui(new Ui_AddSom)
{
    m_ui->setupUi(this);
    m_ui->OneInc->setEnabled(stepEnabled);
    m_ui->TenInc->setEnabled(stepEnabled);
    setDialogIcon(*this, "snd_add");
    adjustSize();
}

AddSom::~AddSom()
{
    delete m_ui;
}

AddSomInfo AddSom::getInfo() const
{
    // With detection on, the group and number fields are ignored, but the step choice is still
    // handed over.
    if (m_ui->detect->isChecked())
        return {-1, 0, m_ui->OneInc->isChecked()};
    return {m_ui->Grp->value(), m_ui->Num->value(), m_ui->OneInc->isChecked()};
}

void AddSom::on_buttonBox_clicked(QAbstractButton* button)
{
    if (m_ui->buttonBox->standardButton(button) == QDialogButtonBox::Cancel)
        reject();
    else
        accept();
}
