/*
 * Builds the palette dialog in code and turns its widgets' state into an Info record. The
 * constructor names the widgets, connects the slots by those names, then preselects a row; the row
 * buttons change the list's selection through the shared helpers. getInfo() reads the widgets
 * directly, so it needs a living dialog but no particular result.
 */
#include "paldlg.h"

#include "kv/core/interface.h"
#include "kv/widgets/listselection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QListView>
#include <QPushButton>

PalDlg::PalDlg(QWidget* parent, QAbstractItemModel* palettes, int current)
    : QDialog(parent),
      m_reversed(new QCheckBox(tr("Reversed"), this)),
      m_mode(new QComboBox(this)),
      m_list(new QListView(this))
{
    setObjectName(QStringLiteral("PalDlg"));
    setWindowTitle(tr("Palette"));
    setWindowModality(Qt::WindowModal);
    setModal(true);
    resize(280, 387);
    m_reversed->setObjectName(QStringLiteral("reversed"));
    m_mode->setObjectName(QStringLiteral("pal"));
    // The order is part of the result: getInfo() returns the index plus one, so the third entry,
    // index 2, gives mode 3.
    m_mode->addItems({tr("Image's palette, if not already added"), tr("Force the specified palette (adapt the image)"),
                      tr("Exchange with the specified palette")});
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setModel(palettes);

    auto addButton = [this](const char* name, const QString& text) {
        auto* button = new QPushButton(text, this);
        // The name ties the button to its slot: "pushButton_2" is matched with
        // on_pushButton_2_clicked().
        button->setObjectName(QLatin1String(name));
        return button;
    };
    QPushButton* clear = addButton("pushButton", tr("Clear"));
    QPushButton* all = addButton("pushButton_2", tr("Select all"));
    QPushButton* invert = addButton("pushButton_3", tr("Invert selection"));
    auto* buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Ignore, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_ignore = buttonBox->button(QDialogButtonBox::Ignore);

    auto* layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("gridLayout"));
    layout->addWidget(m_reversed, 0, 0, 1, 3);
    layout->addWidget(m_mode, 1, 0, 1, 3);
    layout->addWidget(m_list, 2, 0, 1, 3);
    layout->addWidget(clear, 3, 0);
    layout->addWidget(all, 3, 1);
    layout->addWidget(invert, 3, 2);
    layout->addWidget(buttonBox, 4, 0, 1, 3);
    setTabOrder(m_reversed, m_mode);
    setTabOrder(m_mode, m_list);
    setTabOrder(m_list, clear);
    setTabOrder(clear, all);
    setTabOrder(all, invert);

    // Finds children by object name, so it has to run after the widgets have been created and
    // named.
    QMetaObject::connectSlotsByName(this);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &PalDlg::clicked);
    adjustSize();
    // Needs the model set earlier; a negative or missing row leaves the list without a selection.
    KV::preselectRow(m_list, current);
    if (const KV::Interface* ui = KV::Interface::instance())
        setWindowIcon(ui->icon(QStringLiteral("pal_add")));
}

// The widgets are children of the dialog and go with it.
PalDlg::~PalDlg() = default;

PalDlg::Info PalDlg::getInfo() const
{
    Info info;
    const QModelIndexList rows = KV::selectedRows(m_list);
    // No selection gives 0, the same value as choosing the first row.
    info.palette = rows.isEmpty() ? 0 : rows.first().row();
    info.mode = m_mode->currentIndex() + 1;
    info.reversed = m_reversed->isChecked();
    return info;
}

void PalDlg::on_pushButton_clicked()
{
    KV::clearRows(m_list);
}

void PalDlg::on_pushButton_2_clicked()
{
    KV::selectAllRows(m_list, QItemSelectionModel::Select);
}

void PalDlg::on_pushButton_3_clicked()
{
    KV::selectAllRows(m_list, QItemSelectionModel::Toggle);
}

void PalDlg::clicked(QAbstractButton* button)
{
    // Compared by button because Qt gives Ignore the accept role, so the box's accepted() signal
    // would not tell it from OK.
    if (button == m_ignore)
        reject();
    else
        accept();
}
