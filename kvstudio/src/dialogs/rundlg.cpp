/*
 * Shows the caller's program list in a view and reports the selected row. The constructor selects
 * the earlier choice, so accepting at once repeats it.
 */
#include "rundlg.h"
#include "ui_rundlg.h"

#include "shell/einterface.h"
#include "shell/names.h"

#include <QAbstractItemModel>

RunDlg::RunDlg(QWidget* parent, QAbstractItemModel* instances, unsigned int last)
    : QDialog(parent), m_ui(new Ui_RunDlg)
{
    m_ui->setupUi(this);
    m_ui->list->setModel(instances);
    const QModelIndex chosen = instances->index(int(last), 0);
    // Select is needed besides Current because selectedIndex() reads the selection, not the
    // current row.
    m_ui->list->selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::Select | QItemSelectionModel::Current);
    m_ui->list->scrollTo(chosen, QAbstractItemView::PositionAtTop);
    if (EInterface* window = EInterface::instance())
        setWindowIcon(window->icon(QLatin1String(KVS::Names::fileRun)));
}

RunDlg::~RunDlg()
{
    delete m_ui;
}

int RunDlg::selectedIndex() const
{
    const QModelIndexList rows = m_ui->list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RunDlg::on_list_doubleClicked(const QModelIndex& index)
{
    if (index.isValid())
        accept();
}
