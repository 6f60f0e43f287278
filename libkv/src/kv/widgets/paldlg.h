#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class QAbstractButton;
class QAbstractItemModel;
class QCheckBox;
class QComboBox;
class QListView;

// Asks how the colours of an image put into a sprite relate to the palettes of its
// archive: the palette mode, which palette is meant and whether it is reversed. OK
// accepts, Ignore (and closing) rejects; the caller reads getInfo() after acceptance.
class KV_EXPORT PalDlg : public QDialog
{
    Q_OBJECT
public:
    struct Info
    {
        // 1 to 3, a Sprite::PaletteMode.
        qint32 mode = 1;
        // The first selected row; 0 with none.
        qint32 palette = 0;
        bool reversed = false;
    };

    // The model lists the palettes and outlives the dialog; `current` (0 or more) is
    // selected at start.
    PalDlg(QWidget* parent, QAbstractItemModel* palettes, int current);
    ~PalDlg() override;

    Info getInfo() const;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_3_clicked();
    void clicked(QAbstractButton* button);

private:
    QCheckBox* m_reversed;
    QComboBox* m_mode;
    QListView* m_list;
    QAbstractButton* m_ignore;
};
