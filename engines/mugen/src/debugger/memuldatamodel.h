#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatamodel.h"

// The emulator's data model: binds the value tree's records and lists to the running game
// (g_system), publishes after each step what the game does not keep watched, and writes
// values edited in the tree into the game. Its one state: whether it is writing an edit.
class MEmulDataModel : public MDebugDataModel
{
public:
    // True when written or accepted without effect (unknown and read-only categories);
    // false when refused: a read-only row, a rule that cannot apply, or no such field in
    // the running game.
    bool changeDataValue(MDebugData::Item item, MDebugData::Value value) override;
    // The execution state, the current player and controller, and each live player's
    // position, velocity, move counters, hit-by mask and references.
    void update() override;
    // The keys of the current controller's trigger lines.
    void lateUpdate() override;
    void doRegisterData(MDebugData* data) override;
    void doRegisterListObserver(MDebugListObserver* observer) override;
    // An edit being written, else the controller the current player's state machine runs.
    Change changeSource() const override;

private:
    bool m_editing = false;
};
