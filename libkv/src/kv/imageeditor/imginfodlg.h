#pragma once

#include "kv/kvglobal.h"

#include <QDialog>
#include <QImage>
#include <QSize>

#include <memory>

class Ui_ImgInfoDlg;

// The image properties: pixel format (indexed or RGBA) and size.
class KV_EXPORT ImgInfoDlg : public QDialog
{
    Q_OBJECT
public:
    struct Info
    {
        QImage::Format format;
        qint32 width;
        qint32 height;
    };

    // Format 0 is indexed, 1 RGBA.
    ImgInfoDlg(QWidget* parent, int format, QSize size);
    ~ImgInfoDlg() override;

    Info info() const;

private:
    std::unique_ptr<Ui_ImgInfoDlg> ui;
};
