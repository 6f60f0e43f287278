/*
 * Lists the codecs in index order, so an entry's position doubles as the codec index.
 */
#include "encdlg.h"

#include "ui_encdlg.h"

#include "kv/code/textcodecs.h"

EncDlg::EncDlg(QWidget* parent, int current) : QDialog(parent), ui(new Ui_EncDlg)
{
    ui->setupUi(this);
    for (int i = 0; i < KV::TextCodecs::count(); ++i)
        ui->codePage->addItem(KV::TextCodecs::displayName(i) + QLatin1String(" - ") + KV::TextCodecs::name(i));
    // A `current` past the last codec selects nothing, and index() then gives -1.
    ui->codePage->setCurrentIndex(current < ui->codePage->count() ? current : -1);
}

EncDlg::~EncDlg()
{
    delete ui;
}

int EncDlg::index() const
{
    return ui->codePage->currentIndex();
}
