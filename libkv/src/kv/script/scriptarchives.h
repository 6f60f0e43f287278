#pragma once

#include "kv/kvglobal.h"

#include <QHash>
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
    // What a handle of `archive` keeps: the serial the script's archive took when adopted,
    // 0 for an archive the script only reached.
    quint64 serialOf(const void* archive) const { return m_owned.value(archive, 0); }
    // Whether a handle that kept `serial` for `archive` still reaches it. A new archive in
    // the memory of a released one takes a new serial, so old handles stay refused.
    bool isAlive(const void* archive, quint64 serial) const;

private:
    // Adopted archives by their serial.
    QHash<const void*, quint64> m_owned;
    QSet<const void*> m_released;
    quint64 m_lastSerial = 0;
};

} // namespace KV
