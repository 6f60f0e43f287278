#pragma once

// The engine's animation editor over a fixture character, in the graphics view, with its
// workspaces and controls, and the animations a test writes into the character's file.

#include "support/editorinterface.h"

#include "animation/manimation.h"
#include "animation/mframe.h"
#include "animeditor/manimfileeditor.h"

#include "kv/editor/codeworkspace.h"
#include "kv/graphics/graphicsworkspace.h"

#include <QAction>

#include <memory>

namespace KV {
class Animations;
class Project;
} // namespace KV

namespace AnimEditorTest {

class FileEditorRig
{
public:
    FileEditorRig();
    ~FileEditorRig();
    FileEditorRig(const FileEditorRig&) = delete;
    FileEditorRig& operator=(const FileEditorRig&) = delete;

    // The project of a definition (below the content fixtures unless the path is absolute),
    // its own animations shown.
    bool open(const QString& definition);
    void close();
    // Appends "[Begin Action number]" with `frames` to the file and selects its first
    // frame; its row.
    unsigned append(int number, const QString& frames);

    KV::Animations* list() const;
    MAnimation* animation(unsigned row) const;
    MFrame* frame(unsigned row, unsigned frame) const;
    QString text() const;
    void select(int animation, int frame);
    // Where the cross that marks the frame offset stands.
    QPointF cross() const;
    QAction* action(const char* name) const { return ui.actions.value(QLatin1String(name)); }
    template <typename T>
    T* widget(const char* name) const
    {
        return ui.widget<T>(name);
    }

    EditorInterface ui;
    KV::CodeWorkspace code{ui};
    KV::GraphicsWorkspace graphics{ui};
    std::unique_ptr<MAnimFileEditor> editor;
    KV::Project* project = nullptr;
};

} // namespace AnimEditorTest
