#pragma once

#include "kv/kvglobal.h"

#include <QDialog>
#include <QPoint>

class Ui_ExAxisDlg;

// The modeless window with the position of the graphics view's extra cross. Positions set
// from outside never come back as axisChanged.
class KV_EXPORT ExAxisDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ExAxisDlg(QWidget* parent = nullptr);
    ~ExAxisDlg() override;

    // Sets the position and shows the window.
    void display(QPoint position);
    // Sets the position only.
    void changeAxis(QPoint position);
    void retranslate();

signals:
    void axisChanged(QPoint position);
    void axisClose();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void valueChanged(int);

private:
    Ui_ExAxisDlg* ui;
    bool m_notify = true;
};
