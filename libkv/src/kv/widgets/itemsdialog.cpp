#include "itemsdialog.h"

#include "kv/core/interface.h"
#include "kv/widgets/listselection.h"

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

    preselectRow(m_list, currentRow);
    if (const Interface* ui = Interface::instance())
        setWindowIcon(ui->icon(QString::fromLatin1(iconName ? iconName : "")));
    setWindowTitle(title);
}

ItemsDialog::~ItemsDialog() = default;

QModelIndexList ItemsDialog::selected() const
{
    return selectedRows(m_list);
}

void ItemsDialog::release()
{
    delete this;
}

void ItemsDialog::clearSelection()
{
    clearRows(m_list);
}

void ItemsDialog::invertSelection()
{
    selectAllRows(m_list, QItemSelectionModel::Toggle);
}

void ItemsDialog::selectAll()
{
    selectAllRows(m_list, QItemSelectionModel::Select);
}

} // namespace KV
