#pragma once

#include "mugenglobal.h"

#include "debugger/mdebugchild.h"

#include <memory>
#include <vector>

class MDebugParent;

// A row shown under a player reference: it stands for a row of the player the reference
// names (its source), under a model index of its own, so that no row of the tree has two
// parents. A mirror of a node with rows holds mirrors of those rows, made when a view first
// asks for them. The mirror that stands for a reference's own row has no host and no index:
// the reference's own index stands for it.
class MDebugMirror : public MDebugChild
{
public:
    MDebugMirror(MDebugChild* source, MDebugMirror* host);

    QString displayName() const override;
    void updateView() override {}
    MDebugMirror* asMirror() override { return this; }

    MDebugChild* source() const { return m_source; }
    MDebugMirror* host() const { return m_host; }
    // The node whose rows this mirror shows: its source, or the player a reference names;
    // null for a value or a reference that names nobody.
    MDebugParent* shown() const;
    // The row of this mirror among its host's rows; constant time while the rows before it
    // stay.
    int mirrorRow() const;

    bool isBuilt() const { return m_built; }
    const std::vector<std::unique_ptr<MDebugMirror>>& rows() const { return m_rows; }

private:
    friend class MDebugMirrors;

    MDebugChild* m_source;
    MDebugMirror* m_host;
    std::vector<std::unique_ptr<MDebugMirror>> m_rows;
    // The rows were made; the node they were made from.
    bool m_built = false;
    const MDebugParent* m_builtFrom = nullptr;
    mutable int m_rowHint = 0;
};
