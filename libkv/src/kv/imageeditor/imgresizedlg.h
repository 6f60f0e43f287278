#pragma once

#include "kv/kvglobal.h"
#include "kv/image/imageprocessing.h"

#include <QDialog>
#include <QSize>

#include <memory>

class Ui_ImgResizeDlg;

// The new size of an image and the filter that scales it.
class KV_EXPORT ImgResizeDlg : public QDialog
{
    Q_OBJECT
public:
    struct Info
    {
        QSize size;
        KV::ImageResizeFilter filter;
    };

    ImgResizeDlg(QWidget* parent, QSize size);
    ~ImgResizeDlg() override;

    Info getInfo() const;

private:
    std::unique_ptr<Ui_ImgResizeDlg> ui;
};
