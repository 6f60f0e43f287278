#pragma once

#include "kv/kvglobal.h"
#include "kv/image/imageprocessing.h"

#include <QDialog>

#include <memory>

class Ui_RotImgDlg;

// The angle of a rotation, in degrees, and its filter.
class KV_EXPORT RotImgDlg : public QDialog
{
    Q_OBJECT
public:
    struct Info
    {
        float angle;
        KV::ImageResizeFilter filter;
    };

    explicit RotImgDlg(QWidget* parent);
    ~RotImgDlg() override;

    // The caller turns the angle into radians.
    Info getInfo() const;

private:
    std::unique_ptr<Ui_RotImgDlg> ui;
};
