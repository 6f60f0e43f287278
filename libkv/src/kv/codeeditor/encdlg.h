#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class Ui_EncDlg;

// Picks a text encoding; entry positions are codec indexes.
class KV_EXPORT EncDlg : public QDialog
{
    Q_OBJECT
public:
    EncDlg(QWidget* parent, int current);
    ~EncDlg() override;
    // The chosen codec index, -1 when none.
    int index() const;

private:
    Ui_EncDlg* ui;
};
