/*
 * Translates a version word into one of three checked buttons, and the checked button back into a
 * word.
 */
#include "savespr.h"
#include "ui_savespr.h"

#include "groupdialogs/dialogicon.h"

namespace {

constexpr int version101 = 0x01000100;
constexpr int version200 = 0x02000000;
constexpr int version201 = 0x02000100;

} // namespace

SaveSpr::SaveSpr(QWidget* parent, int version) : QDialog(parent), m_ui(new Ui_SaveSpr)
{
    m_ui->setupUi(this);
    if (version == version101)
        m_ui->mugenBT->setChecked(true);
    else if (version == version200)
        m_ui->mugen10->setChecked(true);
    else
        m_ui->mugen11->setChecked(true);
    setDialogIcon(*this, "spr_saveimgas");
}

SaveSpr::~SaveSpr()
{
    delete m_ui;
}

int SaveSpr::getVersion() const
{
    // The third button is not tested: 2.01 is the answer left when the other two are unchecked.
    if (m_ui->mugenBT->isChecked())
        return version101;
    return m_ui->mugen10->isChecked() ? version200 : version201;
}
