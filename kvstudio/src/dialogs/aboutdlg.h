#pragma once

#include <QDialog>

class Ui_AboutDlg;

// The Help menu's about box: name, logo, version, acknowledgements and licence notices.
class AboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDlg(QWidget* parent);
    ~AboutDlg() override;

private:
    Ui_AboutDlg* m_ui;
};
