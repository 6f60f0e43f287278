#include "mcommands.h"

#include "nodes/mcommand.h"
#include "nodes/mcommandlist.h"
#include "nodes/mnamedgroup.h"
#include "nodes/mvalue.h"

#include "kv/code/codedocument.h"

namespace {

const QChar lineBreak(QChar::ParagraphSeparator);

// The text of a new block, each part on its line and the name inside its quotes.
QString blockText(const QString& name, const QString& keys, int time)
{
    // One pass, so that a "%2" in the name stays as it is.
    return QStringLiteral("[Command]\nname = %1\ncommand = %2\ntime = %3")
        .arg(MValue::quoted(name), singleLine(keys), QString::number(time));
}

int elementCount(const MCommand* command)
{
    const QString keys = command->keys();
    return 1 + keys.count(QLatin1Char('+')) + keys.count(QLatin1Char(','));
}

MCommandList* firstList(const KV::CodeDocument* document)
{
    for (KV::CodeNode* n = document->root().next(KV::CodeNode::Group, 0); n; n = n->next(KV::CodeNode::Group, 0)) {
        if (auto* list = dynamic_cast<MCommandList*>(n))
            return list;
    }
    return nullptr;
}

} // namespace

MCommands::MCommands(KV::CodeDocument* document) : KV::CodeNodeFile(document)
{
    attachToList(this);
}

MCommands::~MCommands()
{
    attachToList(nullptr);
}

void MCommands::attachToList(MCommands* commands)
{
    if (MCommandList* list = firstList(document()))
        list->setCommands(commands);
}

MCommand* MCommands::at(unsigned int index) const
{
    return index < unsigned(m_commands.size()) ? m_commands.at(int(index)) : nullptr;
}

MCommand* MCommands::insert(unsigned int index, const QString& name, const QString& keys, int time)
{
    const QString text = blockText(name, keys, time);
    KV::CodeDocument* doc = document();
    if (MCommand* before = at(index)) {
        doc->insertBefore(before, text + QStringLiteral("\n\n"), false);
    } else if (!m_commands.isEmpty()) {
        doc->insertAfter(m_commands.last(), QStringLiteral("\n\n") + text, false);
    } else {
        // No block to place it against: the first command goes to the end of the text.
        doc->insertAfter(nullptr, doc->isEmpty() ? text : QStringLiteral("\n\n") + text, false);
    }
    if (m_commands.isEmpty())
        return nullptr;
    return at(qMin(index, unsigned(m_commands.size()) - 1));
}

MCommand* MCommands::add(const QString& name, const QString& keys, int time)
{
    return insert(unsigned(rowCount()), name, keys, time);
}

void MCommands::remove(unsigned int index)
{
    if (MCommand* command = at(index))
        command->remove(true);
}

void MCommands::move(unsigned int from, unsigned int to)
{
    const unsigned count = unsigned(m_commands.size());
    if (from == to || from >= count || to >= count)
        return;
    MCommand* source = at(from);
    QString text = source->selectAll().selectedText();
    // The last block of a text without a final line break ends in a character.
    if (text.endsWith(lineBreak))
        text.chop(1);

    m_moving = true;
    beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(from < to ? to + 1 : to));
    beginChange();
    m_commands.removeAt(int(from));
    source->remove(true);
    KV::CodeDocument* doc = document();
    if (MCommand* target = at(to))
        doc->insertBefore(target, text, false);
    else
        doc->insertAfter(m_commands.last(), text, false);
    endChange();
    endMoveRows();
    m_moving = false;
}

int MCommands::compare(unsigned int a, unsigned int b) const
{
    const MCommand* first = at(a);
    const MCommand* second = at(b);
    if (!first || !second)
        return 0;
    return elementCount(second) - elementCount(first);
}

void MCommands::beginChange()
{
    document()->beginChange();
}

void MCommands::endChange()
{
    document()->endChange();
}

int MCommands::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children of their own.
    return parent.isValid() ? 0 : m_commands.size();
}

QVariant MCommands::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_commands.size() || role != Qt::DisplayRole
        || document()->isCodeBeingChanged())
        return QVariant();
    return m_commands.at(index.row())->name();
}

void MCommands::deleteThis()
{
    delete this;
}

void MCommands::insertChild(KV::CodeNode* node, unsigned int index)
{
    auto* command = dynamic_cast<MCommand*>(node);
    const int row = int(qMin(index, unsigned(m_commands.size())));
    // A registration with the document hands over, in order, the commands that the list
    // node gave already.
    if (!command || m_commands.value(row) == command)
        return;
    if (!m_moving)
        beginInsertRows(QModelIndex(), row, row);
    m_commands.insert(row, command);
    if (!m_moving)
        endInsertRows();
}

void MCommands::removeChild(KV::CodeNode* node)
{
    // Compared as nodes: `node` may be a command that is being destroyed.
    int row = m_commands.size() - 1;
    while (row >= 0 && static_cast<KV::CodeNode*>(m_commands.at(row)) != node)
        --row;
    if (row < 0)
        return;
    if (!m_moving)
        beginRemoveRows(QModelIndex(), row, row);
    m_commands.removeAt(row);
    if (!m_moving)
        endRemoveRows();
}
