#pragma once

#include "kv/code/codenode.h"
#include "kv/script/luastate.h"

namespace KV {

// Guards of node handles: a handle keeps the pool serial its node had, so that a node
// re-parsed away, even one whose memory a new node took, is seen as gone. The root, which
// is not pooled, goes with its document.
class NodeGuard
{
public:
    // The guard of the live node `node` (null: no guard).
    static LuaDetail::Guard of(const CodeNode* node);

    // The guard maker of usertype T, a node class or an interface of nodes.
    template <class T>
    static LuaDetail::Guard make(lua_State*, void* object)
    {
        T* typed = static_cast<T*>(object);
        if constexpr (std::is_base_of_v<CodeNode, T>)
            return of(typed);
        else
            return of(dynamic_cast<const CodeNode*>(typed));
    }
};

} // namespace KV
