/*
 * Fills the group rename dialog and reads its fields back as one value.
 */
#include "rengrp.h"
#include "ui_rengrp.h"

#include "groupdialogs/dialogicon.h"

RenGrp::RenGrp(QWidget* parent, int group) : QDialog(parent), m_ui(new Ui_RenGrp)
{
    m_ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    m_ui->Grp->setValue(group);
    setDialogIcon(*this, "spr_rename_grp");
}

RenGrp::~RenGrp()
{
    delete m_ui;
}

RenGrpInfo RenGrp::getInfo() const
{
    // Filled by position: Grp is the old group and Grp_2 the new one, so swapping them would
    // reverse the move.
    return {m_ui->Grp->value(), m_ui->Grp_2->value(), m_ui->Start->value(), m_ui->End->value(),
            m_ui->AllGroup->isChecked()};
}
