#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugmirror.h"

#include <QHash>
#include <QList>

#include <memory>

class MDebugChild;
class MDebugParent;
class MDebugProxyParent;

// The mirrors of a variables model: under each player reference, the mirrors of the rows of
// the player it names, made as views ask for them and found again by the node they show.
// It keeps the mirrors only; the model announces every change of their rows.
class MDebugMirrors
{
public:
    MDebugMirrors();
    ~MDebugMirrors();
    MDebugMirrors(const MDebugMirrors&) = delete;
    MDebugMirrors& operator=(const MDebugMirrors&) = delete;

    bool isEmpty() const { return m_references.isEmpty(); }
    // The mirror that stands for the reference's own row, made on the first ask.
    MDebugMirror* reference(const MDebugProxyParent* proxy);
    // The rows of `host`, made from the node it shows on the first ask.
    const std::vector<std::unique_ptr<MDebugMirror>>& rowsOf(MDebugMirror* host);
    // Calls f with each mirror that shows `source` in a row of its own (no reference's own
    // mirror); allocates nothing.
    template <class F>
    void forEachMirrorOf(const MDebugChild* source, F f) const
    {
        for (auto it = m_bySource.find(source); it != m_bySource.end() && it.key() == source; ++it)
            f(it.value());
    }
    // Every mirror whose rows follow the reference's target: its own mirror and its mirrors.
    QList<MDebugMirror*> followersOf(const MDebugProxyParent* proxy) const;
    // The mirrors whose rows were made from `node`'s rows.
    QList<MDebugMirror*> builtFrom(const MDebugParent* node) const;

    // Mirrors for the rows first to last of the node the host's rows were made from.
    void insertRows(MDebugMirror* host, int first, int last);
    // Drops the host's rows first to last, with the mirrors below them.
    void removeRows(MDebugMirror* host, int first, int last);
    // Drops every row of the host and makes them again from the node it shows now.
    void clearRows(MDebugMirror* host);
    void fillRows(MDebugMirror* host);
    // Drops the reference's own mirror, which must have no rows left.
    void forget(const MDebugProxyParent* proxy);
    // Drops everything at once, announcing nothing.
    void clear();

private:
    std::unique_ptr<MDebugMirror> make(MDebugChild* source, MDebugMirror* host);
    // Unregisters the mirror and everything below it.
    void unregister(MDebugMirror* mirror);
    void build(MDebugMirror* host);

    QHash<const MDebugProxyParent*, MDebugMirror*> m_references;
    QMultiHash<const MDebugChild*, MDebugMirror*> m_bySource;
    QMultiHash<const MDebugParent*, MDebugMirror*> m_byBuiltFrom;
};
