#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

#include <memory>

class QAbstractItemModel;
class Ui_RemapDlg;

// The modeless window over a sprite set's palette remap table: rows are added, deleted and
// cleared in the model itself.
class KV_EXPORT RemapDlg : public QDialog
{
    Q_OBJECT
public:
    explicit RemapDlg(QWidget* parent);
    ~RemapDlg() override;

    // Not owned; null shows none.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }
    void retranslate();

signals:
    // After every button, also without a model.
    void updateView();

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();

private:
    std::unique_ptr<Ui_RemapDlg> ui;
    QAbstractItemModel* m_model = nullptr;
};
