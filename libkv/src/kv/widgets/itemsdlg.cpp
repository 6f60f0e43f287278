/*
 * Builds the checklist from its form and leaves the selection work to the shared list helpers.
 * setupUi() connects the button slots by object name, so the form's names and the slot names must
 * stay in step.
 */
#include "itemsdlg.h"

#include "ui_itemsdlg.h"

#include "kv/core/interface.h"
#include "kv/widgets/listselection.h"

#include <QIcon>

ItemsDlg::ItemsDlg(QWidget* parent, const char* icon, const QString& title, QAbstractItemModel* model, int current)
    : KV::ItemsDialog(parent, title), ui(new Ui_ItemsDlg)
{
    ui->setupUi(this);
    adjustSize();
    ui->list->setModel(model);
    // Must follow setModel(): without a model the helper returns at once and no row is selected.
    KV::preselectRow(ui->list, current);
    if (const KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QString::fromLatin1(icon ? icon : "")));
    // The caller's title replaces the form's.
    setWindowTitle(title);
}

ItemsDlg::~ItemsDlg()
{
    // Frees the form's record of pointers; the widgets themselves are children of the dialog.
    delete ui;
}

bool ItemsDlg::hasSelection() const
{
    return ui->list->selectionModel() && ui->list->selectionModel()->hasSelection();
}

QModelIndexList ItemsDlg::selected() const
{
    return KV::selectedRows(ui->list);
}

void ItemsDlg::release()
{
    delete this;
}

void ItemsDlg::on_clearBut_clicked()
{
    KV::clearRows(ui->list);
}

void ItemsDlg::on_invBut_clicked()
{
    KV::selectAllRows(ui->list, QItemSelectionModel::Toggle);
}

void ItemsDlg::on_allBut_clicked()
{
    KV::selectAllRows(ui->list, QItemSelectionModel::Select);
}
