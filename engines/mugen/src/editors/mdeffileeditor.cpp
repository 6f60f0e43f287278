/*
 * Plugs the definition file editor into the workspace: it declares the file actions and supplies
 * the editor's action, name and panel areas. The work on the text is left to the base class, and
 * whatever needs the interface is skipped when there is none.
 */
#include "mdeffileeditor.h"

#include "editors/meditoractions.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/widgets/menu.h"

namespace {

// Ends with a null pointer because the list is passed without a length. name() returns the first
// entry.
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
    // The object deletes itself, so it must come from new and must not be touched after this call.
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
    // The menu is found by the same "definitions" name that the constructor passes when declaring
    // the file actions.
    if (m_interface)
        KV::trMenu(m_interface->menu("definitions"), *MTranslator::instance(), 5);
}

int MDefFileEditor::canEditFileType() const
{
    return 0;
}
