/*
 * Puts one animation editor into a complete set of workspaces and opens fixture characters in it
 * for the tests. open() closes any earlier project and hands the new one's animation file to the
 * editor; list() and the accessors built on it read from there, so they need a successful open()
 * first. select() moves the scroll bars instead of calling the editor.
 */
#include "animeditor/editorrig.h"

#include "plugin/mengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animationcode.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/graphics/timeline.h"
#include "kv/graphics/timelinewidget.h"
#include "kv/project/project.h"
#include "support/kvtest.h"
#include "support/spriterenderer.h"

#include <QLabel>

namespace AnimEditorTest {

EditorRig::EditorRig(KV::ThumbnailsEditor* thumbnails)
    : editor(new TestAnimationEditor(&code, &graphics, thumbnails, new KVTest::SpriteRenderer, info,
                                     KV::GraphicsRenderer::ProviderSpriteItem))
{
    editor->setEditCodeMode(false, nullptr);
    emit editor->visible(true);
    ui.switchEditor(editor.get());
}

EditorRig::~EditorRig()
{
    close();
    // The interface drops the editor while it still exists; destroying it first would leave the
    // interface with a dangling pointer.
    ui.switchEditor(nullptr);
    editor.reset();
}

bool EditorRig::open(const QString& definition, KV::ParentProject* parent)
{
    close();
    project = MEngine::instance(QStringLiteral("mugen"))
                  ->createProjectFromFile(parent, *KV::FileSystemArchive::instance(),
                                          KVTest::fixturePath(definition), nullptr, 0x6);
    if (!project)
        return false;
    editor->setCurrentFile(project->file(KV::Project::Animations));
    // A project without animations the editor can show counts as a failure too, but it stays held
    // until close().
    return editor->animations() != nullptr;
}

void EditorRig::close()
{
    // The editor gives up the file before the project that supplied it is released.
    editor->setCurrentFile(nullptr);
    if (project)
        project->release();
    project = nullptr;
}

KV::Animations* EditorRig::list() const
{
    return editor->animations();
}

KV::AnimationCode* EditorRig::animation(unsigned row) const
{
    return list()->at(row);
}

KV::FrameCode* EditorRig::frame(unsigned row, unsigned frame) const
{
    return animation(row)->frameAt(frame);
}

QString EditorRig::text() const
{
    return list()->document()->toPlainText();
}

void EditorRig::select(int animation, int frame)
{
    bar("anim_sel")->setValue(animation);
    bar("anim_frame_sel")->setValue(frame);
}

QString EditorRig::label(const char* name) const
{
    const auto* shown = ui.widget<QLabel>(name);
    return shown ? shown->text() : QString();
}

const KV::TimeLine& EditorRig::timeLine() const
{
    return *dynamic_cast<const KV::TimeLine*>(editor->renderer()->spriteProvider());
}

KV::TimeLineWidget& EditorRig::timeLineWidget() const
{
    return *graphics.timeLine();
}

} // namespace AnimEditorTest
