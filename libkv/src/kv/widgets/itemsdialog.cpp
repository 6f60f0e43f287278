#include "itemsdialog.h"

#include "kv/core/interface.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace KV {

ItemsDialog::ItemsDialog(QWidget* parent, const char* iconName, const QString& title,
                         QAbstractItemModel* model, int currentRow)
    : QDialog(parent), m_list(new QListView(this))
{
    setObjectName(QStringLiteral("ItemsDlg"));
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setModel(model);

    auto addButton = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        return button;
    };
    QPushButton* clearButton = addButton("clearBut", tr("Clear"));
    QPushButton* invertButton = addButton("invBut", tr("Invert selection"));
    QPushButton* allButton = addButton("allBut", tr("Select all"));
    connect(clearButton, &QPushButton::clicked, this, &ItemsDialog::clearSelection);
    connect(invertButton, &QPushButton::clicked, this, &ItemsDialog::invertSelection);
    connect(allButton, &QPushButton::clicked, this, &ItemsDialog::selectAll);

    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(clearButton);
    layout->addWidget(invertButton);
    layout->addWidget(allButton);
    layout->addWidget(buttonBox);
    adjustSize();

    if (model && currentRow >= 0) {
        const QModelIndex current = model->index(currentRow, 0);
        if (current.isValid()) {
            m_list->selectionModel()->select(current, QItemSelectionModel::Select);
            m_list->scrollTo(current, QAbstractItemView::PositionAtTop);
        }
    }
    if (const Interface* ui = Interface::instance())
        setWindowIcon(ui->icon(QString::fromLatin1(iconName ? iconName : "")));
    setWindowTitle(title);
}

ItemsDialog::~ItemsDialog() = default;

QModelIndexList ItemsDialog::selected() const
{
    // The list view shows column 0 only, so a row counts as selected through that column
    // (selectedRows() would ask for every column of the model).
    QItemSelectionModel* selection = m_list->selectionModel();
    if (!selection)
        return {};
    QModelIndexList rows;
    for (const QModelIndex& index : selection->selectedIndexes()) {
        if (index.column() == 0)
            rows.append(index);
    }
    return rows;
}

void ItemsDialog::release()
{
    delete this;
}

void ItemsDialog::clearSelection()
{
    if (QItemSelectionModel* selection = m_list->selectionModel())
        selection->select(QItemSelection(), QItemSelectionModel::Clear);
}

void ItemsDialog::invertSelection()
{
    selectRows(QItemSelectionModel::Toggle);
}

void ItemsDialog::selectAll()
{
    selectRows(QItemSelectionModel::Select);
}

// Applies `flags` to column 0 of every top-level row.
void ItemsDialog::selectRows(QItemSelectionModel::SelectionFlags flags)
{
    QAbstractItemModel* model = m_list->model();
    QItemSelectionModel* selection = m_list->selectionModel();
    if (!model || !selection || model->rowCount() == 0)
        return;
    const QItemSelection rows(model->index(0, 0), model->index(model->rowCount() - 1, 0));
    selection->select(rows, flags);
}

} // namespace KV
