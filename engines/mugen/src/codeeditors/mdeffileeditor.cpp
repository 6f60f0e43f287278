/*
 * Puts the file commands into the menu "definitions" on construction and switches the extra editor
 * to the stage properties when the current file turns out to be a stage. Text 5 serves both the
 * switch action and the menu title, and the file commands use texts 6 to 10. Without an interface
 * these steps are skipped.
 */
#include "mdeffileeditor.h"

#include "codeeditors/meditoractions.h"
#include "parser/mcodefile.h"
#include "texts/mtranslator.h"

#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/editor/extraeditor.h"
#include "kv/widgets/menu.h"

namespace {

// The first entry is also what name() returns, so the actions stay tied to this editor.
const char* const allowDef[] = {"definitions", nullptr};

} // namespace

MDefFileEditor::MDefFileEditor(KV::CodeWorkspace* workspace, KV::Interface&)
    : KV::CodeFileEditor(workspace, "def_tree")
{
    if (m_interface)
        MEditorActions::declareFileActions(*m_interface, allowDef, "definitions", "def", 6, this, false);
}

QAction* MDefFileEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_def"), MTranslator::instance(), 5) : nullptr;
}

void MDefFileEditor::release()
{
    delete this;
}

const char* MDefFileEditor::name() const
{
    return allowDef[0];
}

unsigned MDefFileEditor::areas() const
{
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void MDefFileEditor::retranslate()
{
    KV::CodeFileEditor::retranslate();
    if (m_interface)
        KV::trMenu(m_interface->menu("definitions"), *MTranslator::instance(), 5);
}

int MDefFileEditor::canEditFileType() const
{
    return 0;
}

void MDefFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    KV::CodeFileEditor::setCurrentFile(file);
    // A null file gives a null document, so clearing the current file leaves the extra editor as
    // it is.
    const auto* document = dynamic_cast<const KV::CodeDocument*>(file);
    KV::ExtraEditor* stage = m_interface ? m_interface->extraEditor("stage") : nullptr;
    if (stage && document && document->root().fileType() == MCodeFile::StageFile)
        m_interface->switchExtraEditor(stage, 0);
}
