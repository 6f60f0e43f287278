/*
 * Edits a table model that it does not own through three buttons: append a row, delete the
 * selected rows, remove all rows. View and buttons share the model given to setModel(), and
 * updateView() follows each press, even when there was nothing to change.
 */
#include "remapdlg.h"

#include "ui_remapdlg.h"

#include "kv/core/interface.h"

#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

RemapDlg::RemapDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui_RemapDlg>())
{
    ui->setupUi(this);
    // Every column shares the width, so the last one is never cut off.
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    adjustSize();
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("pal_remap")));
}

RemapDlg::~RemapDlg() = default;

void RemapDlg::setModel(QAbstractItemModel* model)
{
    m_model = model;
    ui->tableView->setModel(model);
}

void RemapDlg::retranslate()
{
    ui->retranslateUi(this);
}

void RemapDlg::on_pushButton_clicked()
{
    // Inserting at rowCount() appends the new row below the last one.
    if (m_model)
        m_model->insertRows(m_model->rowCount(), 1);
    emit updateView();
}

void RemapDlg::on_pushButton_2_clicked()
{
    if (m_model && ui->tableView->selectionModel()) {
        // The selection lists cells, so a row with several selected cells turns up several times.
        // Its number is kept once, or the repeat would delete whichever row had moved up into its
        // place.
        QList<int> rows;
        for (const QModelIndex& index : ui->tableView->selectionModel()->selectedIndexes())
            if (!rows.contains(index.row()))
                rows.append(index.row());
        // Highest first, so that the rows still to go keep their numbers.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int row : qAsConst(rows))
            m_model->removeRows(row, 1);
    }
    emit updateView();
}

void RemapDlg::on_pushButton_3_clicked()
{
    if (m_model && m_model->rowCount() > 0)
        m_model->removeRows(0, m_model->rowCount());
    emit updateView();
}
