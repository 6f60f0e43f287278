#pragma once

#include "mugenglobal.h"

#include "graphics/mgraphicsrenderer.h"
#include "spriteeditor/mspriteprovider.h"

#include "kv/spriteeditor/spriteeditor.h"

#include <memory>

class MSprite;
class MSpriteEditorData;
class MSprites;

// The engine's editor of SFF archives over the core sprite editor: a sprite view that
// draws the current sprite at its axis (dragged to move it), the sprite's fields, axis
// nudges and alignment, an onion skin, the switch to the core's image editor, and the
// archive's group, export, crop, resize and version commands.
class MSpriteFileEditor : public KV::SpriteEditor
{
    Q_OBJECT
public:
    MSpriteFileEditor(KV::GraphicsWorkspace* workspace, KV::PaletteEditor* palettes, KV::ThumbnailsEditor* thumbnails);
    ~MSpriteFileEditor() override;

    void release() override;
    void activate() override;
    void deactivate() override;
    // A preset run makes the panels' controls afresh: each time, the controls and actions
    // of the other mode are put away again.
    void reconfig() override;
    void engineSwitched(bool current) override;
    bool canDiscard(const KV::ProjectFile* file) const override;
    void setCurrentFile(KV::ProjectFile* file) override;

    void spriteIdentifiers(const QStringList& files, QList<QVariant>& ids, bool& reversed,
                           KV::SpriteEditor::CropMode& cropMode, KV::Sprite::PaletteMode& paletteMode,
                           KV::Palette*& palette) override;
    void spriteChanged(KV::Sprite* sprite) override;
    void spriteCountChanged() override;
    void switchPalette(KV::Palette* palette) override;
    void setRenderer() override;

    MGraphicsRenderer& spriteView() const { return *m_renderer; }
    const MGraphicsRenderer::SpriteInfo& spriteInfo() const { return m_spriteInfo; }
    bool imageMode() const;
    // Runs the version dialog and converts the archive; false when it was cancelled, or the
    // conversion to 8 bits declined.
    bool changeVersion();

signals:
    void enableBeta(bool on);
    void setName(const QString& name);
    void setGroup(int group);
    void setNumber(int number);
    void setX(int x);
    void setY(int y);
    void setDecLoad(bool on);
    void setTrans(bool on);
    void setInfoText(const QString& text);
    void setOnionSkin(bool on);
    void setOnionSelPos(int position);
    void setOnionText(const QString& text);

public slots:
    void saveAs() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void undo() override;
    void redo() override;
    void crop() override;
    void resize() override;
    void visibilityChanged(bool visible);
    void statusClicked();
    void colorCaptured(uchar index);
    void itemMoved(KV::GraphicsRenderer::ItemType type, int index, QPoint position);
    void itemReleased(KV::GraphicsRenderer::ItemType type, int index, QPoint position);
    void cursorChanged(QPoint position);
    void setAxisX(int x);
    void setAxisY(int y);
    void setAxis(int x, int y);
    void enableControls(bool imageMode);
    void pickColor(bool on);
    void imgEditor(bool on);
    void saveImgAlign();
    void delGroup();
    void renameGroup();
    void alignTools();
    void fileImport();
    void fileExport();
    void prevGrp();
    void nameChanged(const QString& text);
    void grpChanged(int value);
    void nextGrp();
    void numChanged(int value);
    void xChanged(int value);
    void yChanged(int value);
    void axisLeft();
    void axisUp();
    void axisRight();
    void axisDown();
    void decLoadChanged(bool on);
    void transChanged(bool on);
    void onionSkinChanged(bool on);
    void onionSelPosChanged(int position);
    void alignTopLeft();
    void alignTopRight();
    void alignBotLeft();
    void alignBotRight();
    void alignTopCenter();
    void alignBotCenter();
    void alignCenterCenter();
    void alignCenterLeft();
    void alignCenterRight();

private:
    void declareActions();
    // The sprite's fields and the onion skin, after the core's controls.
    void createControls() override;
    void makeCurrent();
    MSprites* archive() const;
    MSprite* current() const;
    // The current sprite while its fields may be written.
    MSprite* editable() const;
    bool graphicsActive() const;
    // Moves the drawn sprite to the current axis.
    void moveDrawnSprite();
    // The guides' point (gx, gy) placed at the image's point (fx * w, fy * h), halves rounded down.
    void alignWithGuides(int fx, int fy);
    void updateOnionRange();
    bool reversedAxis() const;
    QString startFolder() const;
    void storeFolder(const QString& file) const;
    void reportFailure(const QString& title, const QStringList& files) const;

    MGraphicsRenderer::SpriteInfo m_spriteInfo;
    std::unique_ptr<MGraphicsRenderer> m_renderer;
    MSpriteProvider m_provider;
    MSpriteEditorData* m_editorData = nullptr;
    QAction* m_imgEditorAction = nullptr;
    QAction* m_pickColorAction = nullptr;
    int m_updating = 0;
};
