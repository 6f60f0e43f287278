#pragma once

// One animation editor over a fixture character, in the graphics view, with its
// workspaces, renderer and controls; the editor's private part as the timeline row.

#include "animeditor/testanimationeditor.h"
#include "support/editorinterface.h"

#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"
#include "kv/graphics/spriteprovider.h"

#include <QAction>
#include <QScrollBar>

#include <memory>

namespace KV {
class Animations;
class AnimationCode;
class FrameCode;
class ParentProject;
class Project;
class ThumbnailsEditor;
class TimeLine;
class TimeLineWidget;
} // namespace KV

namespace AnimEditorTest {

class EditorRig
{
public:
    // `thumbnails` (owned by the caller) is the sprite pane the editor fills its frames from.
    explicit EditorRig(KV::ThumbnailsEditor* thumbnails = nullptr);
    ~EditorRig();
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // Opens the character whose definition is `definition` below the content fixtures,
    // under `parent` when given, and shows its animation file; false when it cannot be
    // opened.
    bool open(const QString& definition, KV::ParentProject* parent = nullptr);
    void close();

    KV::Animations* list() const;
    KV::AnimationCode* animation(unsigned row) const;
    KV::FrameCode* frame(unsigned row, unsigned frame) const;
    QString text() const;
    // Through the selectors, as the user does.
    void select(int animation, int frame);
    QAction* action(const char* name) const { return ui.actions.value(QLatin1String(name)); }
    QScrollBar* bar(const char* name) const { return ui.widget<QScrollBar>(name); }
    QString label(const char* name) const;
    const KV::TimeLine& timeLine() const;
    KV::TimeLineWidget& timeLineWidget() const;

    EditorInterface ui;
    KV::CodeWorkspace code{ui};
    KV::GraphicsWorkspace graphics{ui};
    KV::SpriteProvider::Info info;
    std::unique_ptr<TestAnimationEditor> editor;
    KV::Project* project = nullptr;
};

} // namespace AnimEditorTest
