/*
 * Runs the choice of items to import. Picking a project asks the subclass for its list and loads
 * that into the source model; the add button turns selected source rows into items of the
 * destination model, and populateBaseInfo() reads the result out. setupUi() connects the on_ slots
 * by their names, so a renamed slot is no longer called.
 */
#include "projimportdlg.h"

#include "ui_projimportdlg.h"

#include "kv/core/interface.h"
#include "kv/models/organizableobject.h"
#include "kv/project/project.h"
#include "kv/projimport/importmodel.h"
#include "kv/projimport/sortedproxymodel.h"

#include <QItemSelectionModel>

#include <algorithm>

ProjImportDlg::ProjImportDlg(KV::Interface* iface, const char* iconKey)
    : QDialog(iface ? iface->mainWindow() : nullptr), ui(new Ui_ProjImportDlg), m_interface(iface),
      m_destination(iface ? iface->currentProject() : nullptr), m_sourceModel(new SortedProxyModel(this)),
      m_destinationModel(new ImportModel(this))
{
    ui->setupUi(this);
    adjustSize();
    if (iface)
        setWindowIcon(iface->icon(QLatin1String(iconKey)));
}

ProjImportDlg::~ProjImportDlg()
{
    // Only the form object is deleted by hand; the widgets and both models are children of the
    // dialog.
    delete ui;
}

void ProjImportDlg::showEvent(QShowEvent* event)
{
    // Filled here and not in the constructor, because adding the first project fires
    // on_projList_currentIndexChanged(), which calls the pure virtual objectFromProject(). Entries
    // from an earlier show are kept.
    if (ui->projList->count() == 0 && m_interface) {
        for (unsigned i = 0; i < m_interface->projectCount(); ++i) {
            KV::Project* project = m_interface->projectAt(i);
            if (project && project != m_destination)
                ui->projList->addItem(project->name(), QVariant::fromValue(project));
        }
    }
    ui->destList->setModel(m_destinationModel);
    ui->list->setModel(m_sourceModel);
    QDialog::showEvent(event);
}

void ProjImportDlg::populateBaseInfo(ImportInfo& info) const
{
    // Null when the project list is empty, as currentData() is then invalid.
    info.project = ui->projList->currentData().value<KV::Project*>();
    info.items = m_destinationModel->items();
    if (ui->ask->isChecked())
        info.conflict = ImportInfo::Ask;
    else if (ui->asIs->isChecked())
        info.conflict = ImportInfo::AddAsIs;
    else if (ui->replace->isChecked())
        info.conflict = ImportInfo::Replace;
    else
        info.conflict = ImportInfo::Skip;
}

void ProjImportDlg::addWidget(QWidget* widget)
{
    ui->rightColumn->insertWidget(1, widget);
}

void ProjImportDlg::on_allBut_clicked()
{
    // Without rows, rows - 1 would be -1 and name no valid end of the range.
    if (const int rows = m_sourceModel->rowCount())
        ui->list->selectionModel()->select(QItemSelection(m_sourceModel->index(0), m_sourceModel->index(rows - 1)),
                                           QItemSelectionModel::Select);
}

void ProjImportDlg::on_invBut_clicked()
{
    if (const int rows = m_sourceModel->rowCount())
        ui->list->selectionModel()->select(QItemSelection(m_sourceModel->index(0), m_sourceModel->index(rows - 1)),
                                           QItemSelectionModel::Toggle);
}

void ProjImportDlg::on_clearBut_clicked()
{
    ui->list->selectionModel()->clearSelection();
}

void ProjImportDlg::on_projList_currentIndexChanged(int index)
{
    // With no current entry, index is -1 and a null project is passed on, so objectFromProject()
    // has to accept null.
    m_source = objectFromProject(ui->projList->itemData(index).value<KV::Project*>());
    if (m_source)
        m_sourceModel->fromObject(*m_source);
    else
        m_sourceModel->clear();
}

void ProjImportDlg::on_addBut_clicked()
{
    if (!m_source || !ui->list->selectionModel())
        return;
    for (const QModelIndex& selected : ui->list->selectionModel()->selectedIndexes()) {
        // While sorted, the row in the view differs from the row in the source list, and the item
        // must record the latter.
        const unsigned index = m_sourceModel->sourceIndex(selected.row());
        m_destinationModel->add(index, itemIdentifier(*m_source, index));
    }
}

void ProjImportDlg::on_delBut_clicked()
{
    if (!ui->destList->selectionModel())
        return;
    QList<int> rows;
    for (const QModelIndex& selected : ui->destList->selectionModel()->selectedIndexes())
        rows << selected.row();
    // Removed from the highest row down, so the rows still to go keep their numbers: with 1 and 3
    // selected, removing 1 first would move 3 to 2.
    std::sort(rows.begin(), rows.end());
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        m_destinationModel->removeAt(*row);
}

void ProjImportDlg::on_sorted_toggled(bool on)
{
    m_sourceModel->setSorted(on);
    ui->list->viewport()->update();
}
