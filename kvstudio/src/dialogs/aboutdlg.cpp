#include "aboutdlg.h"

#include "kvstudioglobal.h"
#include "ui_aboutdlg.h"

namespace {

// Fixed text of this build, not read at run time.
const char copyrightHolder[] = "2014-2026 Orventa";

} // namespace

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent), m_ui(new Ui_AboutDlg)
{
    m_ui->setupUi(this);
    m_ui->version->setText(
        QStringLiteral("%1 (Qt %2)").arg(QLatin1String(KVS_PRODUCT_VERSION), QLatin1String(QT_VERSION_STR)));
    m_ui->copyright->setText(tr("Copyright (c) %1. All rights reserved.").arg(QLatin1String(copyrightHolder)));
    // Runs after the texts are set, because their lengths decide the size.
    adjustSize();
}

AboutDlg::~AboutDlg()
{
    delete m_ui;
}
