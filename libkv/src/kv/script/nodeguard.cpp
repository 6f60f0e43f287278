#include "nodeguard.h"

namespace KV {

namespace {

bool nodeAlive(const void*, const void* node, quint64 serial)
{
    return CodeNode::serialAt(static_cast<const CodeNode*>(node)) == serial;
}

} // namespace

LuaDetail::Guard NodeGuard::of(const CodeNode* node)
{
    if (!node || node->type() == CodeNode::Root)
        return LuaDetail::Guard();
    return LuaDetail::Guard{&nodeAlive, node, node->serial()};
}

} // namespace KV
