/*
 * Puts command files into the shared code workspace. The constructor declares the file actions for
 * the "commands" context, and activate() settles the organizer pane before the base class takes
 * over. setCurrentFile() reduces the file it gets to a command list and gives that one object to
 * both the base editor and the organizer, so the two show the same list.
 */
#include "mcmdfileeditor.h"

#include "codeeditors/meditoractions.h"
#include "nodes/mcommands.h"
#include "texts/mtranslator.h"

#include "kv/code/codedocument.h"
#include "kv/core/interface.h"
#include "kv/organizer/organizereditor.h"
#include "kv/widgets/menu.h"

namespace {

// The list ends with a null pointer. Its first entry is also the editor's name(), so the actions
// and the name stay in step.
const char* const allowCmd[] = {"commands", nullptr};

MCommands* commandsOf(KV::ProjectFile* file)
{
    // A null file fails both casts and comes out as null.
    if (auto* commands = dynamic_cast<MCommands*>(file))
        return commands;
    auto* document = dynamic_cast<KV::CodeDocument*>(file);
    return document ? dynamic_cast<MCommands*>(document->nodeFile(KV::CodeNode::Group, MCommands::NodeIndex))
                    : nullptr;
}

} // namespace

MCmdFileEditor::MCmdFileEditor(KV::CodeWorkspace* workspace) : KV::CodeFileEditor(workspace, "cmd_tree")
{
    if (m_interface)
        MEditorActions::declareFileActions(*m_interface, allowCmd, "commands", "cmd", 19, this, true);
}

QAction* MCmdFileEditor::action() const
{
    return m_interface ? m_interface->editorAction(QStringLiteral("editor_cmd"), MTranslator::instance(), 18)
                       : nullptr;
}

void MCmdFileEditor::release()
{
    delete this;
}

const char* MCmdFileEditor::name() const
{
    return allowCmd[0];
}

unsigned MCmdFileEditor::areas() const
{
    return EditorPanel | ExtraPanel | ExtraToolBar;
}

void MCmdFileEditor::activate()
{
    if (m_interface) {
        if (KV::ExtraEditor* organizer = m_interface->defaultExtraEditor(KV::Interface::ExtraEditorOrganizer)) {
            const bool show = m_interface->option(QStringLiteral("show_organizer"), QVariant()).toBool();
            m_interface->switchExtraEditor(show ? organizer : nullptr, 0);
        }
    }
    KV::CodeFileEditor::activate();
}

void MCmdFileEditor::retranslate()
{
    KV::CodeFileEditor::retranslate();
    if (m_interface)
        KV::trMenu(m_interface->menu("commands"), *MTranslator::instance(), 18);
}

int MCmdFileEditor::canEditFileType() const
{
    return 6;
}

void MCmdFileEditor::setCurrentFile(KV::ProjectFile* file)
{
    MCommands* commands = commandsOf(file);
    KV::CodeFileEditor::setCurrentFile(commands);
    if (!m_interface)
        return;
    // The organizer gets a null list as well, so that it does not keep the list of the previous
    // file.
    if (auto* organizer = dynamic_cast<KV::OrganizerEditor*>(
            m_interface->defaultExtraEditor(KV::Interface::ExtraEditorOrganizer)))
        organizer->setObject(commands);
}
