/*
 * Shows the export choice and reduces it to one number.
 */
#include "expdlg.h"
#include "ui_expdlg.h"

#include "groupdialogs/dialogicon.h"

ExpDlg::ExpDlg(QWidget* parent, const char* icon) : QDialog(parent), m_ui(new Ui_ExpDlg)
{
    m_ui->setupUi(this);
    setDialogIcon(*this, icon);
}

ExpDlg::~ExpDlg()
{
    delete m_ui;
}

int ExpDlg::group() const
{
    // The group field is ignored while `all` is checked.
    return m_ui->all->isChecked() ? -1 : m_ui->grp->value();
}
