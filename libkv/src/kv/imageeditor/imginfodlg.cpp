#include "imginfodlg.h"

#include "ui_imginfodlg.h"

#include "kv/core/interface.h"

ImgInfoDlg::ImgInfoDlg(QWidget* parent, int format, QSize size) : QDialog(parent), ui(std::make_unique<Ui_ImgInfoDlg>())
{
    ui->setupUi(this);
    adjustSize();
    ui->fmt->setCurrentIndex(format);
    ui->wid->setValue(size.width());
    ui->hei->setValue(size.height());
    if (KV::Interface* iface = KV::Interface::instance())
        setWindowIcon(iface->icon(QStringLiteral("spr_image_properties")));
}

ImgInfoDlg::~ImgInfoDlg() = default;

ImgInfoDlg::Info ImgInfoDlg::info() const
{
    return {ui->fmt->currentIndex() == 0 ? QImage::Format_Indexed8 : QImage::Format_ARGB32, ui->wid->value(),
            ui->hei->value()};
}
