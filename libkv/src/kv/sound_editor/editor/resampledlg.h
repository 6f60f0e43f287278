#pragma once

#include "kv/kvglobal.h"
#include "kv/sound_editor/soundsample.h"

#include <QDialog>
#include <QModelIndexList>

class QAbstractItemModel;
class Ui_ResampleDlg;

// Which sounds of a list to convert and the target format: channels, rate and bits.
class KV_EXPORT ResampleDlg : public QDialog
{
    Q_OBJECT
public:
    // Proposes the format of `info`; the row `current` is selected.
    ResampleDlg(QWidget* parent, QAbstractItemModel* sounds, int current, const KV::SampleInfo& info);
    ~ResampleDlg() override;

    // The chosen channels, bits and rate; no frames.
    KV::SampleInfo info() const;
    QModelIndexList selected() const;

private slots:
    void on_clear_clicked();
    void on_invert_clicked();
    void on_all_clicked();

private:
    Ui_ResampleDlg* ui;
};
