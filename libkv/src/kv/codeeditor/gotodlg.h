#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class Ui_GoToDlg;

// Asks for a line number from 1.
class KV_EXPORT GoToDlg : public QDialog
{
    Q_OBJECT
public:
    GoToDlg(QWidget* parent, int value);
    ~GoToDlg() override;
    int getValue() const;

private:
    Ui_GoToDlg* ui;
};
