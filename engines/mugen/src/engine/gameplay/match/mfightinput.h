#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MGameSystem;
class MPlayer;

// The fight's built-in key handling: the frame's keys delivered to the players' command
// buffers, fed to their command processors, the skips of the intro and the win pose, and
// the automatic changes into walking, crouching, jumping and guarding.
class MFightInput
{
public:
    static constexpr int SlotLimit = 64;

    // The keys of the frame's input ring into every keyboard player's command buffer.
    void deliverKeys(MGameSystem& game);
    // The logic-start phase: auto-turn, then each player's keys and basic movement.
    void logicStart(MGameSystem& game);
    void reset();

private:
    struct SlotState
    {
        std::uint32_t heldDirection = 0;
        std::uint32_t pendingButtons = 0;
        std::uint32_t pressTicks[16] = {};
        bool timerHold = false;
    };

    void autoTurn(MGameSystem& game);
    void skips(MGameSystem& game, unsigned key);
    static void expireCommands(const MGameSystem& game, MPlayer& p, const SlotState& state);
    void feedCommands(MGameSystem& game, MPlayer& p, SlotState& state, unsigned key);
    static void matchCommands(const MGameSystem& game, MPlayer& p);
    int movementDecision(MGameSystem& game, MPlayer& p, unsigned key) const;
    bool wantsGuard(MGameSystem& game, MPlayer& p) const;
    void move(MGameSystem& game, MPlayer& p, int decision) const;

    SlotState m_slots[SlotLimit + 1];
};

} // namespace Engine
