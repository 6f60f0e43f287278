#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class Ui_GIFDialog;

// The options of an animated GIF export: scale and speed.
class KV_EXPORT GIFDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GIFDialog(QWidget* parent);
    ~GIFDialog() override;

    float getScale() const;
    float getVelocity() const;

private slots:
    void on_scale_valueChanged(int position);

private:
    Ui_GIFDialog* ui;
};
