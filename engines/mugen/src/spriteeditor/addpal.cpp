/*
 * Sets up the palette identifier dialog and turns its widgets into an AddPalInfo on request; the
 * constructor's three flags decide which choices the caller's use offers.
 */
#include "addpal.h"
#include "ui_addpal.h"

#include "groupdialogs/dialogicon.h"

AddPal::AddPal(QWidget* parent, bool stepEnabled, bool reversedEnabled, bool detectVisible)
    : QDialog(parent), m_ui(new Ui_AddPal)
{
    m_ui->setupUi(this);
    m_ui->OneInc->setEnabled(stepEnabled);
    m_ui->TenInc->setEnabled(stepEnabled);
    m_ui->rev->setEnabled(reversedEnabled);
    m_ui->detect->setVisible(detectVisible);
    setDialogIcon(*this, "pal_add");
    adjustSize();
}

AddPal::~AddPal()
{
    delete m_ui;
}

AddPalInfo AddPal::getInfo() const
{
    // With detect on, the Grp and Num values are ignored and the identifiers come back as -1 and
    // 0.
    const bool detect = m_ui->detect->isChecked();
    return {detect ? -1 : m_ui->Grp->value(), detect ? 0 : m_ui->Num->value(), m_ui->OneInc->isChecked(),
            m_ui->rev->isChecked()};
}

void AddPal::on_buttonBox_clicked(QAbstractButton* button)
{
    if (m_ui->buttonBox->standardButton(button) == QDialogButtonBox::Cancel)
        reject();
    else
        accept();
}
