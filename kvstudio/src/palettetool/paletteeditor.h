#pragma once

#include "managers/actionmanager.h"
#include "managers/iconmanager.h"

#include "kv/core/rgba.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class EEngine;
class EImageWidget;
class QImage;
class Ui_PaletteEditor;

namespace KV {
class Interface;
class PaletteWidget;
class Project;
class Sprites;
} // namespace KV

// The advanced palette editor: two palettes side by side, the character's (its sprite
// archive's sprites and palettes, browsed) on the left and any palette or image file on
// the right, each with an image view. One side is active; the colour operations work on
// its palette and view, and the results go back to the archive through the commits.
// Shown only through exec().
class PaletteEditor : public QDialog
{
    Q_OBJECT

public:
    // `project` may be null: the dialog then works on files only.
    PaletteEditor(KV::Project* project, KV::Interface* interface);
    ~PaletteEditor() override;

    // Start folders of the file dialogs; empty without a sprite archive.
    QString palPath() const;
    QString imgPath() const;

public slots:
    void activeChar(bool on);
    void activeImgPal(bool on);
    void setCor1(ushort index);
    void setCor2(ushort index);
    // Loads a palette file; takes the place of QDialog's own open().
    void open();
    void save();
    void zoomOut();
    void zoomIn();
    void openImg();
    void saveImg();
    void swPos();
    void grad();
    void setCor();
    void delDupl();
    void addDiff();
    void optPal();
    void autoOrg();
    void grayScale();
    void genPal();
    void insPal();
    void undo();
    void redo();
    void adaptImg();
    void invertAll();
    void saveNew();
    void commChanges();
    void commSprChanges();
    void maskToggled(bool on);
    void maskCl();
    void effectApply();
    void resetEffect(bool hueSat = true, bool rgb = true);
    void hueSatChanged(int);
    void hueSatNo();
    void hueSatYes();
    void rgbChanged(int);
    void rgbNo();
    void rgbYes();
    void selToLeft();
    void selToRight();
    void corToLeft();
    void corToRight();
    void colorClicked(uchar index, bool select);
    void pal1SelChanged();
    void pal2SelChanged();
    void pal1Changed();
    void pal2Changed();
    void imgSelChanged(int index);
    void palSelChanged(int index);

private:
    void createPalettes(KV::Interface* interface);
    void createViews();
    void connectForm();
    void createActions();
    void showInitialSelection();
    // Shows `colours` in the active view, the selected entries in the mask colour while
    // the mask is on; without the mask only when `always`.
    void updateMask(const KV::RGBA (&colours)[256], bool always);
    void paletteChanged(KV::PaletteWidget* palette, bool active);
    void selectionChanged(KV::PaletteWidget* palette, bool active);
    void selectSide(KV::PaletteWidget* palette, EImageWidget* view);
    // A colour dialog for one entry of `palette`, started from the active palette's entry.
    void setEntry(KV::PaletteWidget* palette, ushort index);
    void sendColors(KV::PaletteWidget* from, KV::PaletteWidget* to);
    void sendSelection(KV::PaletteWidget* from, KV::PaletteWidget* to);
    void applyHueSat();
    void applyRgb();
    void putBase();
    void afterPaletteAdded();
    // The folder of `file` stored as the project's and the application's option `key`.
    void storePath(const char* key, const QString& file) const;
    QString startPath(const char* key) const;
    // Question boxes and error reports naming the files.
    bool ask(const QString& title, const QString& text);
    void reportUnreadable(const QStringList& files);
    void reportUnwritable(const QStringList& files);
    // The image of the active view as "Save image" writes it.
    QImage imageToSave() const;
    // Runs `visit` on each file under a cancellable progress dialog.
    void eachImage(const QStringList& files, const QString& label, const std::function<void(const QString&)>& visit);
    EEngine* currentEngine() const;

    std::unique_ptr<Ui_PaletteEditor> ui;
    KV::Sprites* sprites = nullptr;
    bool effectLive = true;
    bool hueSatOn = false;
    bool rgbOn = false;
    KV::PaletteWidget* pal1 = nullptr;
    KV::PaletteWidget* pal2 = nullptr;
    KV::PaletteWidget* curPal = nullptr;
    EImageWidget* charImg = nullptr;
    EImageWidget* imgpalImg = nullptr;
    EImageWidget* curImg = nullptr;
    KV::RGBA basePal[256];
    KVS::IconManager icons;
    KVS::ActionManager actions;
    QColor maskColor{255, 0, 255};
    QColor gradStart{Qt::black};
    QColor gradEnd{Qt::white};
    KV::Project* m_project;
    KV::Interface* m_interface;
};
