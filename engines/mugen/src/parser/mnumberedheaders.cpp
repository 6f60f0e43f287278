#include "mnumberedheaders.h"

#include "animation/manimation.h"
#include "nodes/mgroup.h"
#include "parser/mdescriptorids.h"

#include "kv/code/rootcode.h"

namespace {

// The kind and number of a top-level node that is a numbered header; false for any other.
bool numberedHeader(const KV::CodeNode* node, MNumberedHeaders::Kind& kind, int& number)
{
    if (node->type() == KV::CodeNode::Animation) {
        kind = MNumberedHeaders::Action;
        number = static_cast<const MAnimation*>(node)->number();
        return true;
    }
    if (node->type() != KV::CodeNode::Group)
        return false;
    const auto* group = static_cast<const MGroup*>(node);
    if (group->headerKey() != MDescriptorIds::Block::StateDef || !(group->headerForm() & MGroup::NumberForm))
        return false;
    kind = MNumberedHeaders::State;
    number = group->number();
    return true;
}

} // namespace

MNumberedHeaders::MNumberedHeaders(KV::RootCode& root)
    : QObject(&root)
{
    setObjectName(QStringLiteral("numberedHeaders"));
}

MNumberedHeaders& MNumberedHeaders::of(KV::RootCode& root)
{
    MNumberedHeaders* index = find(root);
    return index ? *index : *new MNumberedHeaders(root);
}

MNumberedHeaders* MNumberedHeaders::find(KV::RootCode& root)
{
    return root.findChild<MNumberedHeaders*>(QStringLiteral("numberedHeaders"), Qt::FindDirectChildrenOnly);
}

bool MNumberedHeaders::read(const KV::CodeNode* node, Kind kind, int number)
{
    // A header read may be new, moved or renumbered: the next pass end looks again.
    m_dirty = true;
    // A number not met yet takes this header as its first: a load reads its headers in line
    // order, so its repeats are told at once instead of at the pass end's look.
    const KV::CodeNode*& first = m_first[kind][number];
    if (!first)
        first = node;
    const bool repeats = first != node;
    if (repeats)
        m_reported.insert(node);
    else
        m_reported.remove(node);
    return repeats;
}

QVector<KV::CodeNode*> MNumberedHeaders::outdated(const KV::RootCode& root)
{
    QVector<KV::CodeNode*> stale;
    // Headers leave only with their lines, which leaves fewer top-level nodes; they come
    // and change only through a header read.
    if (!m_dirty && m_count == root.children().size())
        return stale;
    m_dirty = false;
    m_count = root.children().size();
    for (auto& first : m_first)
        first.clear();
    // In line order, a header is a repeat exactly when its number was met before.
    QSet<const KV::CodeNode*> live;
    for (KV::CodeNode* node : root.children()) {
        Kind kind;
        int number;
        if (!numberedHeader(node, kind, number))
            continue;
        const bool repeats = m_first[kind].contains(number);
        if (!repeats)
            m_first[kind].insert(number, node);
        const bool reported = m_reported.contains(node);
        if (reported)
            live.insert(node);
        if (repeats != reported)
            stale.append(node);
    }
    m_reported.swap(live);
    return stale;
}
