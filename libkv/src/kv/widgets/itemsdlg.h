#pragma once

#include "kv/kvglobal.h"
#include "kv/widgets/itemsdialog.h"

class QAbstractItemModel;
class Ui_ItemsDlg;

// The item checklist: the rows of a caller's model, with buttons that clear, invert and
// select all of the selection.
class KV_EXPORT ItemsDlg : public KV::ItemsDialog
{
    Q_OBJECT
public:
    // Shows `model` with row `current` selected and at the top when it is 0 or more; the
    // window icon is the global interface's icon named `icon` (none without an interface).
    ItemsDlg(QWidget* parent, const char* icon, const QString& title, QAbstractItemModel* model, int current);
    ~ItemsDlg() override;

    bool hasSelection() const;
    QModelIndexList selected() const override;
    void release() override;

private slots:
    void on_clearBut_clicked();
    void on_invBut_clicked();
    void on_allBut_clicked();

private:
    Ui_ItemsDlg* ui;
};
