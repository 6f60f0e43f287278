#pragma once

#include "mugenglobal.h"

#include "kv/media/subitem.h"

#include <QDialog>
#include <QPoint>

#include <cstdint>

class QAbstractButton;
class QToolButton;
class Ui_AddSpr;

// The answers of the dialog of sprites added from image files. group is -1 (index 0) when
// both are read from the file names; the index then grows by 1 (oneInc) or 10 per sprite.
// anchor 0 places every axis at `axis`, 1 to 9 at a point of each image (top-left to
// bottom-right, row by row). paletteMode and crop are the sprite editor's values.
struct AddSprInfo
{
    QPoint axis;
    std::int32_t group = -1;
    std::int32_t index = 0;
    KV::SubItem palette;
    std::int32_t paletteMode = 1;
    bool oneInc = true;
    std::uint8_t anchor = 0;
    std::int32_t crop = 0;
    bool reversed = false;
};

// Asks for the identifiers, axes, palette treatment and cropping of sprites added from
// image files. It changes nothing: the editor reads getInfo() after an accepted exec().
class AddSpr : public QDialog
{
    Q_OBJECT
public:
    // `palette` presets the palette fields; an `axis` whose x is 65535 preselects the
    // bottom-middle anchor.
    AddSpr(QWidget* parent, KV::SubItem palette, QPoint axis);
    ~AddSpr() override;

    AddSprInfo getInfo() const;

public slots:
    void on_pal_currentIndexChanged(int index);
    // Keeps at most one anchor checked; the X/Y fields serve while none is.
    void axisToggled(bool checked);
    // Cancel rejects, any other button accepts.
    void on_buttonBox_clicked(QAbstractButton* button);
    void on_detect_toggled(bool checked);

private:
    Ui_AddSpr* m_ui;
    // In anchor order, 1 to 9.
    QToolButton* m_anchors[9];
    // False only while axisToggled unchecks the other anchors.
    bool m_reacting = true;
};
