/*
 * Holds command blocks in order and passes single inserts and removals on to the model that
 * mirrors them. insertChild() and removeChild() split the work: group nodes go through
 * insertCommand() and removeCommand(), which wrap the row change in begin and end notices and tell
 * the mirror in between, while other lines go to the base class. For that time m_plainChildMode
 * makes the row functions answer for those lines instead of the commands.
 */
#include "mcommandlist.h"

#include "nodes/mcommand.h"
#include "nodes/mcommands.h"
#include "texts/mtranslator.h"

#include "kv/code/codedocument.h"

namespace {

const unsigned CommandsText = 18;

MCommands* registeredFile(const KV::CodeNode* preceding)
{
    // Without a preceding node or a document, or when the registered file is no MCommands, the
    // list starts with no mirror.
    const KV::CodeDocument* document = preceding ? preceding->document() : nullptr;
    return document ? dynamic_cast<MCommands*>(document->nodeFile(KV::CodeNode::Group, MCommands::NodeIndex)) : nullptr;
}

} // namespace

MCommandList::MCommandList(KV::CodeNode* preceding)
    : MSingletonGroup(QTextBlock(), preceding, 0, ""), m_commandFile(registeredFile(preceding))
{
}

void MCommandList::setCommands(MCommands* commands)
{
    if (commands) {
        // MCommands::insertChild() skips a row that already holds the same command, so handing the
        // rows to the same mirror twice adds nothing.
        for (int i = 0; i < m_commands.size(); ++i)
            commands->insertChild(m_commands.at(i), unsigned(i));
    }
    m_commandFile = commands;
}

void MCommandList::takeFrom(MCommandList* other)
{
    while (!other->m_commands.isEmpty()) {
        MCommand* command = other->m_commands.first();
        // The mirror is not told here, and the notices of both lists nest: the command is in this
        // list before it leaves the other.
        other->beginRemove(other, 0);
        beginInsert(this, m_commands.size());
        setParentOf(command, this);
        m_commands.append(command);
        other->m_commands.removeFirst();
        endInsert();
        other->endRemove();
    }
}

QString MCommandList::name() const
{
    return MTranslator::instance()->trText(CommandsText);
}

unsigned MCommandList::childCount() const
{
    return m_plainChildMode ? MSingletonGroup::childCount() : unsigned(m_commands.size());
}

int MCommandList::childIndex(KV::CodeNode* node) const
{
    return m_plainChildMode ? MSingletonGroup::childIndex(node) : indexOf(node);
}

KV::CodeNode* MCommandList::childAt(unsigned int row) const
{
    if (m_plainChildMode)
        return MSingletonGroup::childAt(row);
    return row < unsigned(m_commands.size()) ? m_commands.at(int(row)) : nullptr;
}

void MCommandList::insertChild(KV::CodeNode* node, unsigned int index)
{
    if (node->type() == Group) {
        // A group that is no command is dropped without a notice.
        if (auto* command = dynamic_cast<MCommand*>(node))
            insertCommand(command, index);
        return;
    }
    m_plainChildMode = true;
    KV::GroupCode::insertChild(node, index);
    m_plainChildMode = false;
}

void MCommandList::removeChild(KV::CodeNode* node)
{
    if (node->type() == Group) {
        removeCommand(node);
        return;
    }
    m_plainChildMode = true;
    KV::GroupCode::removeChild(node);
    m_plainChildMode = false;
}

KV::ValueCode* MCommandList::insertValue(unsigned int, const QString&, const QString&, bool)
{
    return nullptr;
}

KV::ValueCode* MCommandList::addValue(const QString&, const QString&, bool)
{
    return nullptr;
}

int MCommandList::indexOf(const KV::CodeNode* node) const
{
    // Compared as nodes: `node` may be a command that is being destroyed.
    for (int i = 0; i < m_commands.size(); ++i) {
        if (static_cast<const KV::CodeNode*>(m_commands.at(i)) == node)
            return i;
    }
    return -1;
}

void MCommandList::insertCommand(MCommand* command, unsigned int index)
{
    // An index past the end means append: 9 in a list of 3 gives 3.
    const int position = int(qMin(index, unsigned(m_commands.size())));
    beginInsert(this, position);
    detach(command);
    setParentOf(command, this);
    m_commands.insert(position, command);
    if (m_commandFile)
        m_commandFile->insertChild(command, unsigned(position));
    endInsert();
}

void MCommandList::removeCommand(KV::CodeNode* command)
{
    // A node that is not in the list is left alone, and no notice goes out.
    const int position = indexOf(command);
    if (position < 0)
        return;
    beginRemove(this, position);
    setParentOf(command, nullptr);
    m_commands.removeAt(position);
    if (m_commandFile)
        m_commandFile->removeChild(command);
    endRemove();
}
