#pragma once

#include "managers/backupmanager.h"

#include <QDialog>

class Ui_BackupDlg;

// The chooser of the backup to restore over a project.
class BackupDlg : public QDialog
{
    Q_OBJECT

public:
    BackupDlg(QWidget* parent, const QString& basePath);
    ~BackupDlg() override;

    // The chosen backup's name (without ".zip"); empty when none is chosen.
    QString get() const;

private:
    Ui_BackupDlg* m_ui;
    BackupManager m_backups;
};
