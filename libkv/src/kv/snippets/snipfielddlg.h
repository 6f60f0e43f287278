#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class SnipField;
class Ui_SnipFieldDlg;

// Asks for one new snippet field.
class KV_EXPORT SnipFieldDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SnipFieldDlg(QWidget* parent);
    ~SnipFieldDlg() override;
    // A new field from the inputs; the caller owns it.
    SnipField* getField() const;

private slots:
    void on_type_currentIndexChanged(int index);

private:
    Ui_SnipFieldDlg* ui;
};
