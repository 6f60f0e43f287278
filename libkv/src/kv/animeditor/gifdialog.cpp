/*
 * Lets the user choose scale and speed for a GIF export, translating the scale control's position
 * into a factor through a table.
 */
#include "gifdialog.h"

#include "ui_gifdialog.h"

#include "kv/core/interface.h"

namespace {

// Indexed by control position: 0 gives 0.5, and 1 to 10 give the factor of the same number. The
// control's range must stay within the table.
const float sc_scale[] = {0.5f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};

} // namespace

GIFDialog::GIFDialog(QWidget* parent) : QDialog(parent), ui(new Ui_GIFDialog)
{
    ui->setupUi(this);
    // Fills the label for the initial position, before any change is signalled.
    on_scale_valueChanged(ui->scale->value());
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("anim_save_gif")));
}

GIFDialog::~GIFDialog()
{
    delete ui;
}

float GIFDialog::getScale() const
{
    return sc_scale[ui->scale->value()];
}

float GIFDialog::getVelocity() const
{
    return float(ui->velocity->value());
}

void GIFDialog::on_scale_valueChanged(int position)
{
    ui->label->setText(tr("Scale: %1").arg(double(sc_scale[position]), 0, 'g'));
}
