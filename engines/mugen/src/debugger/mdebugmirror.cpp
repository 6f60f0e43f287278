/*
 * Lets a row stand for another node of the tree, taking its name and type from that source. The
 * row number is searched among the host's rows and remembered.
 */
#include "mdebugmirror.h"

#include "debugger/mdebugproxyparent.h"

MDebugMirror::MDebugMirror(MDebugChild* source, MDebugMirror* host)
    : MDebugChild(source->type(), nullptr)
    , m_source(source)
    , m_host(host)
{
}

QString MDebugMirror::displayName() const
{
    return m_source->displayName();
}

MDebugParent* MDebugMirror::shown() const
{
    // Asked first, because a reference shows the rows of its target, not its own.
    if (const MDebugProxyParent* proxy = m_source->asProxy())
        return proxy->target();
    return m_source->asParent();
}

int MDebugMirror::mirrorRow() const
{
    if (!m_host)
        return -1;
    const auto& rows = m_host->m_rows;
    // The remembered row is checked against the rows, so insertions and removals need not update
    // it.
    if (m_rowHint < 0 || m_rowHint >= int(rows.size()) || rows[size_t(m_rowHint)].get() != this) {
        m_rowHint = -1;
        for (size_t row = 0; row < rows.size(); ++row) {
            if (rows[row].get() == this) {
                m_rowHint = int(row);
                break;
            }
        }
    }
    return m_rowHint;
}
