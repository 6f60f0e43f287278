#pragma once

#include "mugenglobal.h"

#include <QDialog>

class Ui_SprAlign;

namespace KV {
class Sprites;
} // namespace KV

// The alignment tool: moves the axes of the chosen sprites of an archive by a fixed
// amount while it is open. Unlike the other dialogs it edits the archive itself.
class SprAlign : public QDialog
{
    Q_OBJECT
public:
    // `sprites` is not owned and must outlive the dialog; `current` (when 0 or more) is the
    // row selected at start.
    SprAlign(QWidget* parent, KV::Sprites* sprites, int current);
    ~SprAlign() override;

signals:
    // After Apply moved at least one sprite.
    void update();

private slots:
    void on_pushButton_3_clicked();
    void on_pushButton_4_clicked();
    void on_pushButton_5_clicked();
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    Ui_SprAlign* m_ui;
    KV::Sprites* m_sprites;
};
