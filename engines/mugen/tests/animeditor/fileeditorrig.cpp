/*
 * Opens a character in the engine's own animation editor and lets a test write more animations
 * into its text. open() closes what was there before, append() inserts an action at the end of the
 * document and selects it, and the accessors read the result back through the editor's current
 * list. They therefore need a successful open() first.
 */
#include "animeditor/fileeditorrig.h"

#include "plugin/mengine.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/code/animations.h"
#include "kv/code/codedocument.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QDir>
#include <QScrollBar>
#include <QTextCursor>

namespace AnimEditorTest {

FileEditorRig::FileEditorRig() : editor(new MAnimFileEditor(&code, &graphics, nullptr))
{
    emit editor->visible(true);
    ui.switchEditor(editor.get());
}

FileEditorRig::~FileEditorRig()
{
    close();
    ui.switchEditor(nullptr);
    editor.reset();
}

bool FileEditorRig::open(const QString& definition)
{
    close();
    project = MEngine::instance(QStringLiteral("mugen"))
                  ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(),
                                          QDir::isAbsolutePath(definition) ? definition : KVTest::fixturePath(definition),
                                          nullptr, 0x6);
    if (project)
        editor->setCurrentFile(project->file(KV::Project::Animations));
    // After close() the editor has no file, so a project that failed to load and one without
    // animations both end as false here.
    return editor->animations() != nullptr;
}

void FileEditorRig::close()
{
    editor->setCurrentFile(nullptr);
    // A test may have put the project in the interface's list; it is taken out before the release
    // so that no dangling pointer stays there.
    ui.projects.removeAll(project);
    if (project)
        project->release();
    project = nullptr;
}

unsigned FileEditorRig::append(int number, const QString& frames)
{
    QTextCursor end(list()->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n[Begin Action %1]\n%2\n").arg(number).arg(frames));
    unsigned row = 0;
    // The search stops at the first row with this number, so a test should pass one that the
    // character does not use yet.
    while (row < list()->count() && animation(row)->number() != number)
        ++row;
    select(int(row), 0);
    return row;
}

KV::Animations* FileEditorRig::list() const
{
    return editor->animations();
}

MAnimation* FileEditorRig::animation(unsigned row) const
{
    return dynamic_cast<MAnimation*>(list()->at(row));
}

MFrame* FileEditorRig::frame(unsigned row, unsigned frame) const
{
    return dynamic_cast<MFrame*>(animation(row)->frameAt(frame));
}

QString FileEditorRig::text() const
{
    return list()->document()->toPlainText();
}

void FileEditorRig::select(int animation, int frame)
{
    widget<QScrollBar>("anim_sel")->setValue(animation);
    widget<QScrollBar>("anim_frame_sel")->setValue(frame);
}

QPointF FileEditorRig::cross() const
{
    return editor->renderer()->itemPosition(KV::GraphicsRenderer::SecondaryCrossItem, 0);
}

} // namespace AnimEditorTest
