/*
 * Fills the save dialog and reads its choices back as one value.
 */
#include "saveitem.h"
#include "ui_saveitem.h"

#include "groupdialogs/dialogicon.h"

SaveItem::SaveItem(QWidget* parent, int group, const char* icon) : QDialog(parent), m_ui(new Ui_SaveItem)
{
    m_ui->setupUi(this);
    m_ui->grpNum->setValue(group);
    setDialogIcon(*this, icon);
}

SaveItem::~SaveItem()
{
    delete m_ui;
}

SaveItemInfo SaveItem::getInfo() const
{
    // 0 when `cur` is checked, 1 for `all`, and 2 when neither is.
    const std::uint8_t range = m_ui->cur->isChecked() ? 0 : m_ui->all->isChecked() ? 1 : 2;
    return {range, m_ui->interval->isChecked(), m_ui->grpNum->value(), m_ui->start->value(), m_ui->end->value()};
}
