/*
 * Creates, indexes and destroys the mirrors shown under player references. Mirrors without a host
 * are owned by m_references, the others by their host's rows. Two indexes lead from a source to
 * its mirrors and from a node to the hosts built from it. They hold bare pointers, so a mirror
 * must leave them before it is deleted.
 */
#include "mdebugmirrors.h"

#include "debugger/mdebugparent.h"
#include "debugger/mdebugproxyparent.h"

MDebugMirrors::MDebugMirrors() = default;

MDebugMirrors::~MDebugMirrors()
{
    clear();
}

MDebugMirror* MDebugMirrors::reference(const MDebugProxyParent* proxy)
{
    MDebugMirror*& own = m_references[proxy];
    if (!own)
        own = make(const_cast<MDebugProxyParent*>(proxy), nullptr).release();
    return own;
}

const std::vector<std::unique_ptr<MDebugMirror>>& MDebugMirrors::rowsOf(MDebugMirror* host)
{
    if (!host->m_built)
        build(host);
    return host->m_rows;
}

QList<MDebugMirror*> MDebugMirrors::followersOf(const MDebugProxyParent* proxy) const
{
    QList<MDebugMirror*> followers = m_bySource.values(proxy);
    // The reference's own mirror has no host and so is missing from m_bySource; it is put first.
    if (MDebugMirror* own = m_references.value(proxy))
        followers.prepend(own);
    return followers;
}

QList<MDebugMirror*> MDebugMirrors::builtFrom(const MDebugParent* node) const
{
    return m_byBuiltFrom.values(node);
}

std::unique_ptr<MDebugMirror> MDebugMirrors::make(MDebugChild* source, MDebugMirror* host)
{
    auto mirror = std::make_unique<MDebugMirror>(source, host);
    if (host)
        m_bySource.insert(source, mirror.get());
    return mirror;
}

void MDebugMirrors::build(MDebugMirror* host)
{
    // Set even when nothing is shown, so a reference without a target counts as built with no
    // rows.
    host->m_built = true;
    fillRows(host);
}

void MDebugMirrors::fillRows(MDebugMirror* host)
{
    const MDebugParent* node = host->shown();
    host->m_builtFrom = node;
    if (!node)
        return;
    m_byBuiltFrom.insert(node, host);
    const QList<MDebugChild*>& children = node->items();
    host->m_rows.reserve(size_t(children.size()));
    for (MDebugChild* child : children)
        host->m_rows.push_back(make(child, host));
}

// The host must be built from a node that already holds the new children. Going upwards keeps each
// mirror at its child's row.
void MDebugMirrors::insertRows(MDebugMirror* host, int first, int last)
{
    const QList<MDebugChild*>& children = host->m_builtFrom->items();
    for (int row = first; row <= last; ++row)
        host->m_rows.insert(host->m_rows.begin() + row, make(children.at(row), host));
}

void MDebugMirrors::removeRows(MDebugMirror* host, int first, int last)
{
    auto& rows = host->m_rows;
    last = qMin(last, int(rows.size()) - 1);
    if (first > last)
        return;
    // Unregistered before the erase, which destroys these mirrors and their descendants.
    for (int row = first; row <= last; ++row)
        unregister(rows[size_t(row)].get());
    rows.erase(rows.begin() + first, rows.begin() + last + 1);
}

void MDebugMirrors::clearRows(MDebugMirror* host)
{
    removeRows(host, 0, int(host->m_rows.size()) - 1);
    // Uses the remembered node, because a reference may by now have another target. m_built stays
    // true, so rowsOf will not refill the rows; fillRows has to be called for that.
    if (host->m_builtFrom)
        m_byBuiltFrom.remove(host->m_builtFrom, host);
    host->m_builtFrom = nullptr;
}

void MDebugMirrors::forget(const MDebugProxyParent* proxy)
{
    MDebugMirror* own = m_references.take(proxy);
    if (!own)
        return;
    unregister(own);
    delete own;
}

// Descends first, so a whole subtree leaves both indexes while its mirrors still exist.
void MDebugMirrors::unregister(MDebugMirror* mirror)
{
    for (const auto& row : mirror->m_rows)
        unregister(row.get());
    if (mirror->m_host)
        m_bySource.remove(mirror->m_source, mirror);
    if (mirror->m_builtFrom)
        m_byBuiltFrom.remove(mirror->m_builtFrom, mirror);
}

void MDebugMirrors::clear()
{
    // Deleting a reference's mirror destroys the rows below it, so the indexes can be emptied
    // whole.
    for (MDebugMirror* own : qAsConst(m_references))
        delete own;
    m_references.clear();
    m_bySource.clear();
    m_byBuiltFrom.clear();
}
