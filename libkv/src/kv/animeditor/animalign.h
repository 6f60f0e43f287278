#pragma once

#include "kv/kvglobal.h"

#include <QDialog>

class Ui_AnimAlign;

namespace KV {
class Animations;
class FrameCode;
} // namespace KV

// The alignment tool: moves the sprite offsets, or moves, resizes or scales the contact
// boxes, of every frame of the chosen animations, one undo step per Apply.
class KV_EXPORT AnimAlign : public QDialog
{
    Q_OBJECT
public:
    enum Operation { OffsetAxis = 0, OffsetBoxes = 1, ResizeTopLeft = 2, ResizeBottomRight = 3, ScaleBoxes = 4 };

    AnimAlign(QWidget* parent, KV::Animations* animations, int current);
    ~AnimAlign() override;

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_3_clicked();
    void on_pushButton_5_clicked();

private:
    void align(KV::FrameCode* frame, Operation operation, int x, int y) const;

    Ui_AnimAlign* ui;
    KV::Animations* m_animations;
};
