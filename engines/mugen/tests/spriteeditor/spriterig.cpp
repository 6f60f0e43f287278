/*
 * Builds the thumbnails, palette and sprite file editors on one shared interface, makes the sprite
 * editor the current one, then drives it through the scroll bar and action that a user would
 * touch.
 */
#include "spriteeditor/spriterig.h"

#include "media/msprites.h"

namespace SpriteEditorTest {

SpriteRig::SpriteRig()
    : thumbnails(std::make_unique<MThumbnailsEditor>(ui)),
      palettes(std::make_unique<MPaletteEditor>()),
      editor(std::make_unique<MSpriteFileEditor>(&graphics, palettes.get(), thumbnails.get()))
{
    // The program tells a shown editor so; a project is open.
    ui.projects << nullptr;
    emit editor->visible(true);
    ui.switchEditor(editor.get());
}

SpriteRig::~SpriteRig()
{
    show(nullptr);
    ui.switchEditor(nullptr);
    // The editor was built with pointers to the other two, so it goes first.
    editor.reset();
    palettes.reset();
    thumbnails.reset();
}

void SpriteRig::show(MSprites* archive)
{
    editor->setCurrentFile(archive);
}

void SpriteRig::select(int position)
{
    if (QScrollBar* bar = widget<QScrollBar>("spr_sel"))
        bar->setValue(position);
}

void SpriteRig::setImageMode(bool on)
{
    if (QAction* mode = action("spr_edit_img"))
        mode->setChecked(on);
}

} // namespace SpriteEditorTest
