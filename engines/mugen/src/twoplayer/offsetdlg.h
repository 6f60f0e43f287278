#pragma once

#include "mugenglobal.h"

#include "twoplayer/twoplayerview.h"

#include <QDialog>
#include <QPointF>

#include <memory>

class QComboBox;
class Ui_OffsetDlg;

namespace KV {
class Interface;
} // namespace KV

// Measures where player 2's axis lies from player 1's, in player 1's units: a frame of each
// at its own draggable cross, the offset typed or dragged. Writes no document.
class OffsetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit OffsetDlg(KV::Interface* interface);
    ~OffsetDlg() override;

    TwoPlayerView& view() { return *m_view; }
    QPointF player1() const { return m_p1; }
    QPointF player2() const { return m_p2; }

private slots:
    void on_flipv_toggled(bool on);
    void on_fliph_toggled(bool on);
    void on_yoff_valueChanged(double y);
    void on_xoff_valueChanged(double x);
    void on_frame2_currentIndexChanged(int index);
    void on_anim2_currentIndexChanged(int index);
    void on_projs_currentIndexChanged(int index);
    void on_frame1_currentIndexChanged(int index);
    void on_anim1_currentIndexChanged(int index);
    void on_res_currentIndexChanged(int index);

public slots:
    void offsetChanged(KV::GraphicsRenderer::ItemType type, int index, QPoint position);

private:
    // The offset fields as typed: player 2's cross follows.
    void moveToOffset(QPointF offset);
    // The player's animation at that entry, its frames listed.
    void selectAnimation(unsigned int player, int index, QComboBox& frames);
    void showPlayer1();
    void showPlayer2();

    std::unique_ptr<Ui_OffsetDlg> m_ui;
    KV::Interface* m_interface;
    std::unique_ptr<TwoPlayerView> m_view;
    QPointF m_p1;
    QPointF m_p2;
    // Off while the dialog writes its own offset and resolution fields.
    bool m_live = true;
};
