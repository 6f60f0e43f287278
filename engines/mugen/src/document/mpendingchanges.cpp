#include "mpendingchanges.h"

#include "nodes/msingletongroup.h"
#include "nodes/mvalue.h"

#include "kv/code/codeparser.h"

#include <QTextBlock>

#include <cstring>

namespace {

// A value bound to no line and no block, with the fields of `value`.
MValue* detachedCopy(const MValue* value)
{
    // A keyword value reads back as its text; the node stores its id.
    const QVariant stored = value->valueType() == KV::ValueCode::Keyword ? QVariant(value->asUInt()) : value->value();
    return KV::CodeParser::allocateNode<MValue>(QTextBlock(), nullptr, quint32(value->valueType()), stored,
                                                value->key(), value->paramInfo(), value->isEnabled());
}

// What a listener can tell apart: the value's text and whether the line is enabled.
QString toldState(const MValue* value)
{
    return (value->isEnabled() ? QLatin1Char('+') : QLatin1Char('-')) + value->asString();
}

} // namespace

MPendingChanges::~MPendingChanges()
{
    clear();
}

void MPendingChanges::add(MCodeDocument::ChangeReason reason, const MSingletonGroup* group, const MValue* value)
{
    Change change{reason, value->key(), group, value, group->key(), group->langPrefix().toLatin1(), nullptr};
    if (reason == MCodeDocument::ValueRemoved) {
        // Only the last line of a key counts for the engine.
        if (value->next(value->key()))
            return;
        change.value = nullptr;
        change.copy = detachedCopy(value);
    }
    const int index = m_changes.size();
    m_changes.append(change);
    m_mentions.insert(group, index);
    if (change.value)
        m_mentions.insert(value, index);
}

void MPendingChanges::remember(const MValue* value)
{
    m_told.insert(value, toldState(value));
}

void MPendingChanges::nodeLeft(const KV::CodeNode* node)
{
    m_told.remove(node);
    for (auto it = m_mentions.find(node); it != m_mentions.end() && it.key() == node; it = m_mentions.erase(it)) {
        Change& change = m_changes[it.value()];
        if (change.group == node)
            change.group = nullptr;
        if (change.value == node)
            change.value = nullptr;
    }
}

void MPendingChanges::deliver(const Deliver& to)
{
    if (m_delivering)
        return;
    m_delivering = true;
    // By index and by copy: the callbacks may queue more.
    for (int i = 0; i < m_changes.size(); ++i) {
        const Change change = m_changes.at(i);
        deliverOne(change, to);
    }
    clear();
    m_delivering = false;
}

void MPendingChanges::deliverOne(const Change& change, const Deliver& to)
{
    if (change.reason != MCodeDocument::ValueRemoved) {
        if (!change.group || !change.value || change.group->valueFromKeyInt(change.valueKey) != change.value)
            return;
        const auto told = m_told.constFind(change.value);
        if (change.reason == MCodeDocument::ValueChanged && told != m_told.cend() && *told == toldState(change.value))
            return;
        tell(change.reason, change.group, change.value, to);
        return;
    }
    if (change.group) {
        // The earlier line of the key counts now.
        if (const MValue* now = change.group->valueFromKeyInt(change.valueKey))
            tell(MCodeDocument::ValueChanged, change.group, now, to);
        else
            to(MCodeDocument::ValueRemoved, change.group, change.copy);
        return;
    }
    char prefix[4] = {};
    std::memcpy(prefix, change.langPrefix.constData(), size_t(qMin(change.langPrefix.size(), 2)));
    auto* block = KV::CodeParser::allocateNode<MSingletonGroup>(QTextBlock(), nullptr, change.groupKey, prefix);
    to(MCodeDocument::ValueRemoved, block, change.copy);
    block->release();
}

void MPendingChanges::tell(MCodeDocument::ChangeReason reason, const MSingletonGroup* group,
                           const MValue* value, const Deliver& to)
{
    remember(value);
    to(reason, group, value);
}

void MPendingChanges::clear()
{
    for (const Change& change : qAsConst(m_changes)) {
        if (change.copy)
            change.copy->release();
    }
    m_changes.clear();
    m_mentions.clear();
}
