#pragma once

// The engine's sprite editor over an archive, in the graphics pane, with its palette and
// thumbnails editors and real widgets for its controls.

#include "spriteeditor/mpaletteeditor.h"
#include "spriteeditor/mspritefileeditor.h"
#include "spriteeditor/mthumbnailseditor.h"
#include "support/editorinterface.h"

#include "kv/graphics/graphicsworkspace.h"

#include <QAction>
#include <QScrollBar>

#include <memory>

class MSprites;

namespace SpriteEditorTest {

class SpriteRig
{
public:
    SpriteRig();
    ~SpriteRig();
    SpriteRig(const SpriteRig&) = delete;
    SpriteRig& operator=(const SpriteRig&) = delete;

    // Shows `archive` (not owned; null for none).
    void show(MSprites* archive);
    // Through the position scroll bar, as the user does.
    void select(int position);
    void setImageMode(bool on);
    QAction* action(const char* name) const { return ui.actions.value(QLatin1String(name)); }
    template <typename T>
    T* widget(const char* name) const
    {
        return ui.widget<T>(name);
    }

    AnimEditorTest::EditorInterface ui;
    KV::GraphicsWorkspace graphics{ui};
    std::unique_ptr<MThumbnailsEditor> thumbnails;
    std::unique_ptr<MPaletteEditor> palettes;
    std::unique_ptr<MSpriteFileEditor> editor;
};

} // namespace SpriteEditorTest
