#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdata.h"
#include "debugger/mdebugproxyparent.h"

// A proxy that shows a player; its record watches which player, and its family re-targets
// it when that value changes.
class MDebugProxyPlayer : public MDebugProxyParent
{
public:
    MDebugProxyPlayer(MDebugParent* parent, MDebugData::Item playerKey);

    // The target's children belong to the target.
    void populate(const PopulateData*, int, int) override {}
    // Re-targets the proxy at the listed player whose id the record holds (none below 1)
    // and reports a change of target once.
    void updateView() override;

    const MDebugData& player() const { return m_player; }

private:
    MDebugData m_player;
};
