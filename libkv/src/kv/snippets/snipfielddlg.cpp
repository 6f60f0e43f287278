/*
 * Collects the inputs for one field and builds the matching field object, showing the list inputs
 * only while the items type is chosen.
 */
#include "snipfielddlg.h"

#include "ui_snipfielddlg.h"

#include "kv/snippets/snipfield.h"
#include "kv/core/interface.h"

namespace {

// The position of the items entry in the type box; the plain types take the three before it.
const int s_itemsEntry = 3;

} // namespace

SnipFieldDlg::SnipFieldDlg(QWidget* parent) : QDialog(parent), ui(new Ui_SnipFieldDlg)
{
    ui->setupUi(this);
    // Called by hand because the box need not signal a change for its initial entry.
    on_type_currentIndexChanged(ui->type->currentIndex());
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("code_snippet_edit")));
}

SnipFieldDlg::~SnipFieldDlg()
{
    delete ui;
}

void SnipFieldDlg::on_type_currentIndexChanged(int index)
{
    const bool items = index == s_itemsEntry;
    for (QWidget* w : {static_cast<QWidget*>(ui->valuesLb), static_cast<QWidget*>(ui->values),
                       static_cast<QWidget*>(ui->titlesLb), static_cast<QWidget*>(ui->titles)})
        w->setVisible(items);
    adjustSize();
}

SnipField* SnipFieldDlg::getField() const
{
    const QString name = ui->name->text();
    const QString title = ui->title->text();
    if (ui->type->currentIndex() == s_itemsEntry) {
        QString values = ui->values->toPlainText();
        QString titles = ui->titles->toPlainText();
        // One entry per line becomes a comma list: 1 and 2 on two lines give 1,2.
        return new ComboSnipField(name, title, values.replace(QLatin1Char('\n'), QLatin1Char(',')),
                                  titles.replace(QLatin1Char('\n'), QLatin1Char(',')));
    }
    static const char* const types[] = {"string", "int", "float"};
    // The bound turns -1, no entry chosen, into string.
    return new RegularSnipField(name, title, QLatin1String(types[qBound(0, ui->type->currentIndex(), 2)]));
}
