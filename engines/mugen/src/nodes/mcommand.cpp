#include "mcommand.h"

#include "nodes/mcommandlist.h"
#include "nodes/mvalue.h"

#include "kv/code/codeparser.h"

namespace {

const quint32 CommandKey = 12;
const quint32 TimeKey = 55;
const quint32 NameKey = 59;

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
    : MGroup(block, preceding, CommandKey, "", KeywordOnly)
{
    attach(preceding);
}

MCommand::~MCommand()
{
    MCommandList* list = commandList();
    if (!list)
        return;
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
            list->insertChild(this, unsigned(list->childIndex(above) + 1));
            return;
        }
        if (auto* list = dynamic_cast<MCommandList*>(n)) {
            list->insertChild(this, 0);
            return;
        }
    }
    auto* list = KV::CodeParser::allocateNode<MCommandList>(preceding);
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
    return text(valueFromKeyInt(NameKey));
}

void MCommand::setName(const QString& name)
{
    write(valueFromKeyInt(NameKey), name);
}

QString MCommand::keys() const
{
    return text(valueFromKeyInt(CommandKey));
}

void MCommand::setKeys(const QString& keys)
{
    write(valueFromKeyInt(CommandKey), keys);
}

int MCommand::time() const
{
    const MValue* value = valueFromKeyInt(TimeKey);
    return value ? value->asInt() : 0;
}

void MCommand::setTime(int time)
{
    write(valueFromKeyInt(TimeKey), time);
}
