/*
 * Fills the group deletion dialog and reads its fields back as one value.
 */
#include "delgrp.h"
#include "ui_delgrp.h"

#include "groupdialogs/dialogicon.h"

DelGrp::DelGrp(QWidget* parent, int group, const char* icon) : QDialog(parent), m_ui(new Ui_DelGrp)
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    m_ui->Grp->setValue(group);
    setDialogIcon(*this, icon);
}

DelGrp::~DelGrp()
{
    delete m_ui;
}

DelGrpInfo DelGrp::getInfo() const
{
    // Filled by position, so the order must match the fields of DelGrpInfo.
    return {m_ui->Grp->value(), m_ui->Start->value(), m_ui->End->value(), m_ui->AllGroup->isChecked()};
}
