#pragma once

#include "kv/spriteeditor/spriteeditor.h"

#include <QActionGroup>
#include <QItemSelection>
#include <QObject>
#include <QPoint>

#include <memory>

class QAbstractButton;
class QAbstractItemView;

namespace KV {

class ColorPalette;
class ImageCanvas;
class ImageLayer;
class ImageRenderer;
class Interface;
class Menu;

class SpriteEditorPrivate : public QObject
{
    Q_OBJECT
public:
    SpriteEditorPrivate(SpriteEditor* editor, PaletteEditor* paletteEditor, ThumbnailsEditor* thumbnailsEditor);
    ~SpriteEditorPrivate() override;

    Interface& iface() const { return *q->interface(); }
    QWidget* window() const;
    ImageCanvas& canvas() const;
    // Asks the interface to make the editor current when it is not.
    void makeCurrent();
    // The project option "spr_path", else "project_path", of the set's project.
    QString startFolder() const;
    void storeFolder(const QString& file) const;
    // Selects and shows row `row` of the layer list.
    void setCurrentLayerRow(int row);
    // Reloads the selected sprite through the position control.
    void reloadSelected();
    // Moves to the sprite of the project's selected animation frame, while active.
    void selectFrameSprite();
    // The layer made from `image` at `row`, adapted to the canvas size and format; one
    // undo macro named `name`. `offset` (the sprite's axis) aligns it on the editor's axis.
    void newImgLayer(QImage image, const QString& name, int row);
    void newImgLayerAligned(QImage image, QPoint offset, const QString& name, int row);
    void newLayerForSprites(const QList<Sprite*>& sprites, bool aligned);
    // The image in the canvas format: ARGB32 on an RGBA canvas, indices of the canvas
    // palette on an Indexed one.
    QImage toCanvasFormat(QImage image) const;
    // The fill value of cut and copy: the background as colour or index.
    unsigned fillValue() const;
    // Checks a tool action and makes its tool current.
    void chooseTool(QAction* action);
    // Writes the failed files of a command into one warning.
    void reportFailure(const QString& title, const QStringList& files) const;
    // The selector, the layer fields and list, made when the editor is first shown.
    void declareControls();

    SpriteEditor* q;
    PaletteEditor* paletteEditor;
    ThumbnailsEditor* thumbnailsEditor;
    ColorPalette* colorPalette;
    std::unique_ptr<ImageRenderer> renderer;
    Sprites* sprites = nullptr;
    int refreshing = 0;
    Sprite* currentSprite = nullptr;
    QPoint axis;
    QAbstractItemView* layerList = nullptr;
    QActionGroup toolGroup;
    std::unique_ptr<Menu> imageMenu;
    std::unique_ptr<Menu> layersMenu;
    std::unique_ptr<Menu> selectMenu;
    std::unique_ptr<Menu> rotationMenu;
    QAction* frameSpriteAction = nullptr;
    QAction* explorerAction = nullptr;
    QAction* thumbActions[4] = {};
    QAbstractButton* switchPaletteBox = nullptr;

signals:
    void noFile(bool on);
    void enabled(bool on);
    void enabled2(bool on);
    void setSelPos(int position);
    void setPosText(const QString& text);
    void setLayerBlending(int position);
    void setLayerOpacity(int value);

public slots:
    // Sprite set (see spriteeditorprivate_set.cpp).
    void add();
    void del();
    void duplicate();
    void openImg();
    void saveImg();
    void saveImgAs();
    void projImport();
    void splitRGB();
    // Layers.
    void layerChanged(const QItemSelection& selected, const QItemSelection& deselected);
    void layerBlending(int position);
    void layerOpacity(int value);
    void layerAdd();
    void layerDel();
    void layerClone();
    void layerMergeVis();
    void layerMergeAll();
    void layerSave();
    void playLayers();
    void addSel();
    void addAll();
    void addSelAligned();
    void addAllAligned();
    // Image.
    void imgViewOrig(bool on);
    void imgProps();
    void imgRotate();
    void selAll();
    void selNone();
    void selInv();
    void imgFlipH();
    void imgFlipV();
    // Navigation and following.
    void previous();
    void next();
    void setPos(int position);
    void selPosChanged(int position);
    void frameSpr(bool checked);
    void switchPalChanged(bool on);
    void updatePalette();
    void formatChanged();
    void toolChanged(QAction* action);

private:
    void declare();
    void declareMenuActions();
    void declareTools();
    // Merges the layers into one at row 0; `all` removes hidden layers too.
    void mergeLayers(bool all);
    void flip(bool horizontal);
};

} // namespace KV
