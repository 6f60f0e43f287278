/*
 * Keeps a command block registered in the document's command list and reads and writes its three
 * parameters. The constructor runs attach(), which walks the node chain to find the command's row
 * or makes a new list; the destructor takes the command out again and releases a list left empty.
 * The accessors keep no copy: they go to the last matching parameter line each time, through
 * text() and write(), which accept a missing line.
 */
#include "mcommand.h"

#include "nodes/mcommandlist.h"
#include "nodes/mvalue.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codeparser.h"

namespace {

using namespace MDescriptorIds;

QString text(const MValue* value)
{
    return value ? value->asString() : QString();
}

void write(MValue* value, const QVariant& to)
{
    if (value)
        value->setValue(to);
}

} // namespace

MCommand::MCommand(const QTextBlock& block, KV::CodeNode* preceding)
    : MGroup(block, preceding, Block::Command, "", KeywordOnly)
{
    attach(preceding);
}

MCommand::~MCommand()
{
    MCommandList* list = commandList();
    if (!list)
        return;
    // Taken out first, so that the count below leaves this command out.
    list->removeChild(this);
    if (list->childCount() > 0)
        return;
    // The list has no line and goes with its last command. The command's own lines go to
    // it first, as they would to the block above, so that the list hands them on while
    // both are whole.
    while (valueCount() > 0)
        list->insertChild(valueAt(0), unsigned(list->values().size()));
    list->release();
}

void MCommand::attach(KV::CodeNode* preceding)
{
    for (KV::CodeNode* n = preceding; n; n = n->previous()) {
        if (n->type() != Group)
            continue;
        if (auto* above = dynamic_cast<MCommand*>(n)) {
            MCommandList* list = above->commandList();
            if (!list)
                break;
            // Right after the nearest command above: with that one at row 1, the new command
            // becomes row 2.
            list->insertChild(this, unsigned(list->childIndex(above) + 1));
            return;
        }
        if (auto* list = dynamic_cast<MCommandList*>(n)) {
            list->insertChild(this, 0);
            return;
        }
    }
    auto* list = KV::CodeParser::allocateNode<MCommandList>(preceding);
    // An older list further down gives up its commands first; with A and B there, the result is
    // this command, A, B.
    for (KV::CodeNode* n = next(Group, 0); n; n = n->next(Group, 0)) {
        if (auto* old = dynamic_cast<MCommandList*>(n)) {
            list->takeFrom(old);
            old->release();
            break;
        }
    }
    list->insertChild(this, 0);
}

MCommandList* MCommand::commandList() const
{
    return dynamic_cast<MCommandList*>(parent());
}

QString MCommand::name() const
{
    return text(valueFromKeyInt(Key::Name));
}

void MCommand::setName(const QString& name)
{
    write(valueFromKeyInt(Key::Name), name);
}

QString MCommand::keys() const
{
    return text(valueFromKeyInt(Key::Command));
}

void MCommand::setKeys(const QString& keys)
{
    write(valueFromKeyInt(Key::Command), keys);
}

int MCommand::time() const
{
    const MValue* value = valueFromKeyInt(Key::Time);
    return value ? value->asInt() : 0;
}

void MCommand::setTime(int time)
{
    write(valueFromKeyInt(Key::Time), time);
}
