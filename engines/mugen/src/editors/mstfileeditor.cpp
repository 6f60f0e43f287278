/*
 * Plugs the state file editor into the workspace and adds a controllers panel to the usual code
 * editor. The panel is created with the editor, starts hidden and then follows the current file,
 * showing while there is one. Menu and action need the interface and are skipped without it.
 */
#include "mstfileeditor.h"

#include "editors/mcontrollerswidget.h"
#include "editors/meditoractions.h"
#include "texts/mtranslator.h"

#include "kv/core/interface.h"
#include "kv/editor/codeworkspace.h"
#include "kv/widgets/menu.h"

namespace {

// Null-terminated, as it is passed without a length; name() returns the first entry.
const char* const allowSt[] = {"states", nullptr};

} // namespace

MStFileEditor::MStFileEditor(KV::CodeWorkspace* workspace)
    : KV::CodeFileEditor(workspace, "st_tree"), m_controllers(new MControllersWidget(workspace->editor()))
{
    // Passes the base's visible signal on to enabled.
    connect(this, &KV::Editor::visible, this, &MStFileEditor::enabled);
    if (m_interface)
        MEditorActions::declareFileActions(*m_interface, allowSt, "states", "st", 26, this, true);
    workspace->addWidget(m_controllers);
    // No file is current yet; setCurrentFile() shows the panel.
    m_controllers->hide();
}

MStFileEditor::~MStFileEditor()
{
    // The panel goes with the editor; a Qt widget deleted this way also takes itself out of its
    // parent.
    delete m_controllers;
}

QAction* MStFileEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_st"), MTranslator::instance(), 24)
                       : nullptr;
}

void MStFileEditor::release()
{
    // Self-deletion: the editor must come from new, and the destructor takes the panel along.
    delete this;
}

const char* MStFileEditor::name() const
{
    return allowSt[0];
}

void MStFileEditor::retranslate()
{
    KV::CodeFileEditor::retranslate();
    if (m_interface)
        KV::trMenu(m_interface->menu("states"), *MTranslator::instance(), 24);
}

MControllersWidget* MStFileEditor::controllersWidget() const
{
    return m_controllers;
}

int MStFileEditor::canEditFileType() const
{
    return 4;
}

void MStFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    KV::CodeFileEditor::setCurrentFile(file);
    // A null file means that none is open, which hides the panel again.
    m_controllers->setVisible(file != nullptr);
}
