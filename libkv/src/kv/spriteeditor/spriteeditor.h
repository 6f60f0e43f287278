#pragma once

#include "kv/editor/fileeditor.h"
#include "kv/media/sprite.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace KV {

class GraphicsWorkspace;
class ImageRenderer;
class Palette;
class PaletteEditor;
class Sprites;
class SpriteEditorPrivate;
class ThumbnailsEditor;

// The file editor of sprite sets: one sprite at a time on the layered image canvas, drawn
// by an image renderer in the graphics workspace, with the palette editor giving the
// colours and the thumbnails editor as the sprite explorer. The engine derives its sprite
// editor and fills the identifier hooks.
class KV_EXPORT SpriteEditor : public FileEditor
{
    Q_OBJECT
public:
    // How the add command crops new sprites: 1 each image while it loads, 2 each new
    // sprite after its image and axis are set.
    enum CropMode { NoCrop = 0, CropOnLoad = 1, CropSprite = 2 };

    // The workspace and both editors (either may be null) are not owned.
    SpriteEditor(GraphicsWorkspace* workspace, PaletteEditor* paletteEditor, ThumbnailsEditor* thumbnailsEditor);
    ~SpriteEditor() override;

    QAction* action() const override;
    const char* name() const override;
    unsigned areas() const override;
    void activate() override;
    void deactivate() override;
    void reconfig() override;
    void retranslate() override;
    QList<ProjectFile::SearchResult> find(const RegExp& pattern, unsigned flags) override;
    void replace(const QList<ProjectFile::SearchResult>& results, const QString& text) override;
    int canEditFileType() const override;
    bool canSwitchOut() const override;
    bool canDiscard(const ProjectFile* file) const override;
    void navigateTo(unsigned index, unsigned) override;
    void setCurrentFile(ProjectFile* file) override;

    // One entry per file: the identifier of the sprite it becomes, or an invalid variant
    // for a file to leave out; plus the options of the whole batch. Fewer or more entries
    // than files add nothing.
    virtual void spriteIdentifiers(const QStringList& files, QList<QVariant>& identifiers, bool& reversed,
                                   CropMode& cropMode, Sprite::PaletteMode& paletteMode, Palette*& palette) = 0;
    // Loads the sprite into the canvas; null leaves the canvas.
    virtual void spriteChanged(Sprite* sprite);
    // Recomputes the position range and loads the selected sprite.
    virtual void spriteCountChanged();
    // Repaints the canvas in the palette's colours.
    virtual void switchPalette(Palette* palette);
    // Installs the image renderer in the workspace.
    virtual void setRenderer();

    Sprites* sprites() const;
    Sprite* currentSprite() const;
    PaletteEditor* palettesEditor() const;
    GraphicsWorkspace* workspace() const { return m_workspace; }
    // The image view and its canvas.
    ImageRenderer& imageRenderer() const;
    // Active, not refreshing its own controls, and a sprite is current.
    bool canChangeFieldValue() const;
    // True when no canvas edit would be lost, or the user agrees to drop them.
    bool canDiscardChanges() const;
    // Puts `image` into the selected sprite, asking how its colours relate to the palettes
    // when they are not the sprite's own.
    void setSpriteImage(const QImage& image);

public slots:
    void cut() override;
    void copy() override;
    void paste() override;
    void undo() override;
    void redo() override;
    virtual void crop();
    virtual void resize();
    // Reloads the selected sprite, asking about unsaved canvas changes.
    void refreshSprite();
    // Shows the organizer, the sprite explorer (`on`) or the palette editor beside the canvas.
    void switchExtraEditor(bool on);

signals:
    // A sprite of the set is selected.
    void enabled(bool on);

protected:
    // The selector and the image mode's layer controls; engines add theirs after these.
    void createControls() override;

private:
    friend class SpriteEditorPrivate;
    GraphicsWorkspace* m_workspace;
    std::unique_ptr<SpriteEditorPrivate> d;
};

} // namespace KV
