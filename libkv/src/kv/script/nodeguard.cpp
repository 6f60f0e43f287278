#include "nodeguard.h"

#include "kv/code/codedocument.h"
#include "kv/script/lifeguard.h"

namespace KV {

namespace {

bool nodeAlive(const void*, const void* node, quint64 serial)
{
    return CodeNode::serialAt(static_cast<const CodeNode*>(node)) == serial;
}

} // namespace

LuaDetail::Guard NodeGuard::of(const CodeNode* node)
{
    if (!node)
        return LuaDetail::Guard();
    // The root is its document's member: it goes with the document.
    if (node->type() == CodeNode::Root) {
        const ProjectFile* document = node->document();
        return LifeGuard::of(document ? &document->life() : nullptr);
    }
    return LuaDetail::Guard{&nodeAlive, node, node->serial()};
}

} // namespace KV
