/*
 * Asks for a rotation angle and a resize filter, which getInfo() reads from the widgets.
 */
#include "rotimgdlg.h"

#include "ui_rotimgdlg.h"

#include "kv/core/interface.h"

RotImgDlg::RotImgDlg(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui_RotImgDlg>())
{
    ui->setupUi(this);
    adjustSize();
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("spr_image_rotate")));
}

// Defined here because unique_ptr needs the complete Ui_RotImgDlg to delete it, and the header
// only declares it.
RotImgDlg::~RotImgDlg() = default;

RotImgDlg::Info RotImgDlg::getInfo() const
{
    // The entries are nearest, bilinear, EPX and HQ: filters 0, 1, 2 and 4.
    const int position = ui->filter->currentIndex();
    // Positions 0 to 3 give 0, 1, 2 and 4; for the last, 8 >> 1 = 4.
    return {float(ui->angle->value()), KV::ImageResizeFilter((1 << position) >> 1)};
}
