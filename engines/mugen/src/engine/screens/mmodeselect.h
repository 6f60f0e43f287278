#pragma once

#include "mugenglobal.h"

#include <cstdint>

namespace Engine {

class MGameSystem;
struct MCommonLoop;
struct MTitleScreen;

// The title screen's state: the game modes on offer, the highlighted and chosen one, the
// menu's scroll and the info box that slides in from the top.
struct MModeSelectData
{
    enum { ItemCount = 11, ExitItem = 10, VersusItem = 1 };
    // The keys that act: Escape leaves, F1 opens and closes the info box (the prompts say F1).
    static constexpr int EscapeKey = 0x01000000;
    static constexpr int InfoKey = 0x01000030;

    const char* items[ItemCount];
    std::int32_t current;
    bool chosen;
    std::int32_t side;
    std::int32_t scroll;
    std::int32_t scrollTarget;
    std::int32_t boxSize[2];
    char infoText[4096];
    std::int32_t boxPos[2];
    std::int32_t hiddenPos[2];
    std::int32_t shownPos[2];
    bool animating;
    std::int32_t direction;
    float progress;
    bool open;
    std::int32_t targetY;

    void init(MGameSystem& game, MCommonLoop& loop);
    void postInput(MGameSystem& game, MCommonLoop& loop);
    void postFrame(const MGameSystem& game, const MCommonLoop& loop);
    void render(const MGameSystem& game, const MCommonLoop& loop) const;

    // The next (step 1) or previous (step -1) available item after `from`, wrapping.
    int stepItem(int from, int step) const;
    // The emulator's name and version as the bottom bar shows it.
    static void versionText(char* buffer, std::size_t size);

private:
    void initInfoBox(const MGameSystem& game);
    bool takeMenuInput(const MGameSystem& game, const MCommonLoop& loop);
    void updateScroll(const MTitleScreen& title, const MCommonLoop& loop);
    void updateInfoBox();
    void renderItems(const MGameSystem& game, const MCommonLoop& loop) const;
    void renderInfoBox(const MGameSystem& game) const;
    void renderBottomBar(const MGameSystem& game) const;
};

} // namespace Engine
