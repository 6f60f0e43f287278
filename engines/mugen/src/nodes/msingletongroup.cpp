#include "msingletongroup.h"

#include "nodes/mvalue.h"

MSingletonGroup::MSingletonGroup(const QTextBlock& block, KV::CodeNode* preceding, quint32 key,
                                 const char* langPrefix)
    : MGroup(block, preceding, key, langPrefix, KeywordOnly)
{
    insertRootChild(this);
    // A header typed inside a block took the lines below it while it was no singleton
    // yet, which told no one; their old block told of them as gone.
    for (KV::ValueCode* node : values()) {
        if (const auto* value = dynamic_cast<const MValue*>(node))
            notify(MCodeDocument::ValueAdded, value);
    }
}

MSingletonGroup::~MSingletonGroup()
{
    // Later the core moves the lines as a plain block, which tells no one.
    for (KV::ValueCode* value : values())
        notify(MCodeDocument::ValueRemoved, static_cast<const MValue*>(value));
}

void MSingletonGroup::insertChild(KV::CodeNode* node, unsigned int index)
{
    MGroup::insertChild(node, index);
    // A value still in its base constructor is no MValue yet.
    if (const auto* value = dynamic_cast<const MValue*>(node))
        notify(MCodeDocument::ValueAdded, value);
}

void MSingletonGroup::removeChild(KV::CodeNode* node)
{
    MGroup::removeChild(node);
    if (const auto* value = dynamic_cast<const MValue*>(node))
        notify(MCodeDocument::ValueRemoved, value);
}

void MSingletonGroup::valueAdded(MValue* value)
{
    notify(MCodeDocument::ValueAdded, value);
    MGroup::valueAdded(value);
}

void MSingletonGroup::childChanged(KV::CodeNode* node)
{
    MGroup::childChanged(node);
    if (const auto* value = dynamic_cast<const MValue*>(node))
        notify(MCodeDocument::ValueChanged, value);
}

void MSingletonGroup::notify(MCodeDocument::ChangeReason reason, const MValue* value) const
{
    if (!parent())
        return;
    if (auto* doc = dynamic_cast<MCodeDocument*>(document()))
        doc->notifyChange(reason, this, value);
}
