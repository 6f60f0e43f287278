#include "imgresizedlg.h"

#include "ui_imgresizedlg.h"

#include "kv/core/interface.h"

ImgResizeDlg::ImgResizeDlg(QWidget* parent, QSize size) : QDialog(parent), ui(std::make_unique<Ui_ImgResizeDlg>())
{
    ui->setupUi(this);
    adjustSize();
    ui->iW->setValue(size.width());
    ui->iH->setValue(size.height());
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("spr_image_resize")));
}

ImgResizeDlg::~ImgResizeDlg() = default;

ImgResizeDlg::Info ImgResizeDlg::getInfo() const
{
    return {QSize(ui->iW->value(), ui->iH->value()), KV::ImageResizeFilter(ui->filter->currentIndex())};
}
