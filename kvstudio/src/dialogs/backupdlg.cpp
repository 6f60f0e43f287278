/*
 * Shows the BackupManager built on the given base path in a list view; get() asks that same model
 * for the name at the current row.
 */
#include "backupdlg.h"

#include "ui_backupdlg.h"

#include "kv/core/interface.h"

BackupDlg::BackupDlg(QWidget* parent, const QString& basePath)
    : QDialog(parent), m_ui(new Ui_BackupDlg), m_backups(basePath)
{
    m_ui->setupUi(this);
    adjustSize();
    m_ui->listView->setModel(&m_backups);
    if (const KV::Interface* application = KV::Interface::instance())
        setWindowIcon(application->icon(QStringLiteral("file_load_backup")));
}

BackupDlg::~BackupDlg()
{
    delete m_ui;
}

QString BackupDlg::get() const
{
    return m_backups.get(m_ui->listView->currentIndex());
}
