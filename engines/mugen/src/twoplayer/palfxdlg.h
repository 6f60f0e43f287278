#pragma once

#include "mugenglobal.h"

#include "twoplayer/palfxeffect.h"

#include "kv/core/rgba.h"

#include <QDialog>
#include <QModelIndex>
#include <QString>
#include <QTimer>

#include <memory>

class EImageWidget;
class PalFXModel;
class Ui_PalFXDlg;

namespace KV {
class Interface;
class Sprites;
} // namespace KV

// Composes a PalFX controller while the effect plays on a sprite of the current project:
// every 16 ms the shown sprite's colour table is recoloured, its pixels untouched. After
// exec() returns Accepted the caller reads effect().
class PalFXDlg : public QDialog
{
    Q_OBJECT
public:
    explicit PalFXDlg(KV::Interface* interface);
    ~PalFXDlg() override;

    const PalFXEffect& effect() const { return m_effect; }
    int tick() const { return m_tick; }
    const KV::RGBA (&basePalette() const)[256] { return m_base; }
    EImageWidget* preview() const { return m_preview; }
    QTimer& timer() { return m_timer; }

private slots:
    void on_horizontalSlider_valueChanged(int value);
    void on_pushButton_2_clicked();
    void templClick(const QModelIndex& index);
    void defClicked();
    void selChanged(int index);
    void timerOut();
    void aRChanged(int value);
    void aGChanged(int value);
    void aBChanged(int value);
    void mRChanged(int value);
    void mGChanged(int value);
    void mBChanged(int value);
    void sRChanged(int value);
    void sGChanged(int value);
    void sBChanged(int value);
    void pChanged(int value);
    void cChanged(int value);
    void iChanged(bool on);

private:
    void connectFields();
    // Writes the effect into the fields, which hold each value within its range and hand
    // it back through the value slots.
    void showEffect(const PalFXEffect& effect);

    std::unique_ptr<Ui_PalFXDlg> m_ui;
    KV::Interface* m_interface;
    KV::Sprites* m_sprites;
    QString m_folder;
    QTimer m_timer;
    EImageWidget* m_preview;
    PalFXModel* m_model;
    KV::RGBA m_base[256];
    PalFXEffect m_effect;
    int m_tick = 0;
};
