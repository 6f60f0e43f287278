#pragma once

#include "kv/kvglobal.h"

#include <QSet>

struct lua_State;

namespace KV {

class Archive;

// The archives that `Archive.instance` made for one script state. The script holds their
// one reference: `release` gives it back, and the state's end gives back the rest. An
// archive the script only reached (a project's) is never released by it.
class KV_EXPORT ScriptArchives
{
public:
    ScriptArchives() = default;
    ~ScriptArchives();
    ScriptArchives(const ScriptArchives&) = delete;
    ScriptArchives& operator=(const ScriptArchives&) = delete;

    // The archives of the state `L`, made on first use and ended with the state.
    static ScriptArchives& of(lua_State* L);

    // Takes over the reference of `archive`, which `instance` made.
    void adopt(Archive* archive);
    // Gives back the reference of an adopted archive; false, doing nothing, for any other.
    bool release(Archive* archive);
    // Whether `archive` is one the script released (its memory may be gone).
    bool isReleased(const void* archive) const { return m_released.contains(archive); }

private:
    QSet<Archive*> m_owned;
    QSet<const void*> m_released;
};

} // namespace KV
