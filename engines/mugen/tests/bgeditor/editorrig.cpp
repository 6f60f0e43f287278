/*
 * Drives a background editor much as a user would, through its scroll bar, menu entries and add
 * dialog, and hands its text, labels and current objects back to the tests. A document comes from
 * a string by show() or from a project file by open(); both call close() first, so a rig holds one
 * document at a time. The remaining methods ask the editor or its interface for the current state,
 * so they work the same after either.
 */
#include "bgeditor/editorrig.h"

#include "background/mbackgrounddef.h"
#include "background/mbackgrounds.h"
#include "plugin/mengine.h"
#include "stage/addbg.h"
#include "stage/mbackgroundeditor.h"
#include "stage/mcontrollereditor.h"

#include "kv/archive/filesystemarchive.h"
#include "kv/project/project.h"
#include "support/kvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

namespace BgEditorTest {

EditorRig::EditorRig() : controllers(new MControllerEditor), editor(new MBackgroundEditor(&graphics, controllers))
{
    emit editor->visible(true);
    ui.switchEditor(editor.get());
}

// The editor drops its file while it still exists, the interface lets go of the editor before it
// is deleted, and the controller editor it was built with is released last.
EditorRig::~EditorRig()
{
    close();
    ui.switchEditor(nullptr);
    editor.reset();
    controllers->release();
}

void EditorRig::show(const QString& text, quint32 version)
{
    close();
    stage.reset(new StageTest::StageDocument(text, version));
    backgrounds = MBackgrounds::create(&stage->document());
    editor->setCurrentFile(backgrounds);
}

bool EditorRig::open(const QString& fixture)
{
    close();
    project = MEngine::instance(QStringLiteral("mugen"))
                  ->createProjectFromFile(nullptr, *KV::FileSystemArchive::instance(), KVTest::fixturePath(fixture),
                                          nullptr, 0x6);
    if (!project)
        return false;
    editor->setCurrentFile(project->file(7));
    // True only if the editor has really taken backgrounds from the file, not merely because the
    // project loaded.
    return editor->view().backgrounds() != nullptr;
}

void EditorRig::close()
{
    // The editor lets go first, then the backgrounds are released, and only then the document they
    // were made on goes. In another order one of them would still point at something already
    // freed.
    editor->setCurrentFile(nullptr);
    if (backgrounds)
        backgrounds->release();
    backgrounds = nullptr;
    stage.reset();
    if (project)
        project->release();
    project = nullptr;
}

QString EditorRig::text() const
{
    const MBackgrounds* file = editor->view().backgrounds();
    return file ? file->document()->toPlainText() : QString();
}

MBackgroundDef* EditorRig::definition() const
{
    return editor->currentDef();
}

MBackground* EditorRig::element() const
{
    return editor->currentElement();
}

void EditorRig::select(int index)
{
    // A scroll bar keeps its value within its range, so an index past the end selects the last
    // element.
    widget<QScrollBar>("bgs_sel")->setValue(index);
}

void EditorRig::chooseDefinition(int index)
{
    const QList<QAction*> entries = ui.menus.value(QStringLiteral("backgrounds"))->actions();
    for (QAction* entry : entries) {
        // The entry's object name holds the index of its definition. If none matches, the choice
        // stays as it was.
        if (entry->isCheckable() && entry->objectName() == QString::number(index)) {
            entry->trigger();
            return;
        }
    }
}

QStringList EditorRig::definitionEntries() const
{
    QStringList out;
    for (QAction* entry : ui.menus.value(QStringLiteral("backgrounds"))->actions()) {
        // Being in an action group tells the definitions from the menu's other entries; " *" marks
        // the checked one.
        if (entry->actionGroup())
            out << entry->text() + (entry->isChecked() ? QStringLiteral(" *") : QString());
    }
    return out;
}

QString EditorRig::label(const char* name) const
{
    const auto* shown = ui.widget<QLabel>(name);
    return shown ? shown->text() : QString();
}

void EditorRig::add(const QString& name, int typeIndex)
{
    // Set up before add(), which does not return while its dialog is open; the timer fires in the
    // dialog's event loop. accept() is called directly, so a name the OK button would refuse still
    // reaches the editor.
    QTimer::singleShot(0, [name, typeIndex] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<AddBG*>(top)) {
                dialog->findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
                dialog->findChild<QComboBox*>(QStringLiteral("type"))->setCurrentIndex(typeIndex);
                dialog->accept();
            }
        }
    });
    editor->add();
}

} // namespace BgEditorTest
