#pragma once

// One background editor with its controller editor over a stage text or a fixture
// project, its controls built as real widgets.

#include "support/editorinterface.h"
#include "support/stagedocument.h"

#include "kv/graphics/graphicsworkspace.h"

#include <QAction>
#include <QString>

#include <memory>

class MBackground;
class MBackgroundDef;
class MBackgroundEditor;
class MControllerEditor;

namespace KV {
class Project;
class ProjectFile;
} // namespace KV

namespace BgEditorTest {

class EditorRig
{
public:
    EditorRig();
    ~EditorRig();
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    // A stage text of engine version `version` (0x02000000 is 1.0, 0x03000000 is 1.1).
    void show(const QString& text, quint32 version = 0x02000000);
    // The project of a fixture definition, shown through its backgrounds file.
    bool open(const QString& fixture);
    void close();

    QString text() const;
    MBackgroundDef* definition() const;
    MBackground* element() const;
    void select(int index);
    // Chooses the definition entry of the menu with index `index`.
    void chooseDefinition(int index);
    QStringList definitionEntries() const;
    QString label(const char* name) const;
    template <typename T>
    T* widget(const char* name) const
    {
        return ui.widget<T>(name);
    }
    QAction* action(const char* name) const { return ui.actions.value(QLatin1String(name)); }
    // Runs `add()` answering the dialog with `name` and the type at `typeIndex`.
    void add(const QString& name, int typeIndex);

    AnimEditorTest::EditorInterface ui;
    KV::GraphicsWorkspace graphics{ui};
    MControllerEditor* controllers;
    std::unique_ptr<MBackgroundEditor> editor;
    std::unique_ptr<StageTest::StageDocument> stage;
    KV::ProjectFile* backgrounds = nullptr;
    KV::Project* project = nullptr;
};

} // namespace BgEditorTest
