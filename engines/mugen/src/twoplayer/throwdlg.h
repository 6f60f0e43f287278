#pragma once

#include "mugenglobal.h"

#include "twoplayer/throw.h"
#include "twoplayer/twoplayerview.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QComboBox;
class Ui_ThrowDlg;

namespace KV {
class Animations;
class Interface;
} // namespace KV

// Composes a throw over two characters: player 1's throwing animation element by element
// with player 2 bound at each element's place, player 2 playing a thrown animation of player
// 1's file. Edits of the thrown animation go to player 1's animation file at once, each one
// undo step; the binds live in the dialog until getThrow().
class ThrowDlg : public QDialog
{
    Q_OBJECT
public:
    explicit ThrowDlg(KV::Interface* interface);
    ~ThrowDlg() override;

    Throw getThrow() const;
    // Moves player 2's cross to bind `element`.
    void updateOffset(int element);

    TwoPlayerView& view() { return *m_view; }
    const QVector<Bind>& binds() const { return m_binds; }

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void on_p1Anim_currentIndexChanged(int index);
    void on_projs_currentIndexChanged(int index);
    void on_p2Anim_currentIndexChanged(int index);
    void on_elem_valueChanged(int count);
    void on_horizontalSlider_valueChanged(int element);
    void on_bindX_valueChanged(double x);
    void on_bindY_valueChanged(double y);
    void on_bindPriority_valueChanged(int priority);
    void on_res_currentIndexChanged(int index);
    void on_insFrame_clicked();
    void on_delFrame_clicked();
    void on_grp_valueChanged(int group);
    void on_idx_valueChanged(int number);
    void on_addAnim_clicked();
    void on_flipList_currentIndexChanged(int flags);

public slots:
    void offsetChanged(KV::GraphicsRenderer::ItemType type, int index, QPoint position);

private:
    // The bind at the slider's position; null when there is none.
    Bind* currentBind();
    // A typed coordinate of the current bind; the cross follows.
    void setBindCoordinate(double Bind::*coordinate, double value);
    void showElement();
    void showElementFields(int element);
    // Player 2's thrown animation: entry `index` of player 1's list.
    void setThrownAnimation(int index);
    void selectAction(QComboBox& combo, const KV::Animations* animations, int action);
    // Rewrites player 2's current frame line with `change` applied to its properties.
    template <class Change>
    void changeThrownFrame(Change change);

    std::unique_ptr<Ui_ThrowDlg> m_ui;
    KV::Interface* m_interface;
    std::unique_ptr<TwoPlayerView> m_view;
    QVector<Bind> m_binds;
    // Above 0 while the dialog writes its own fields.
    int m_updating = 0;
};
