#pragma once

#include "mugenglobal.h"

#include "debugdata/mdebugdatavalue.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/platform/mgeometry.h"
#include "engine/platform/mrenderpacket.h"

#include <cstdint>

namespace Engine {

class MPrioritySprites;
class MSprites;

// The playback of one action of an animation set: the element shown, the action's time and
// the element's packet after interpolation. Call change() before the first tick() and
// draw(); tick once per game tick. The watched values mirror the state in the debugger.
class MAnimationState
{
public:
    MAnimationState(MAnimations* animations, MSprites* sprites, MPrioritySprites* prioritySprites);
    // Watched values are written as values: this state's debugger links stay.
    MAnimationState& operator=(const MAnimationState& other) = default;
    MAnimationState(const MAnimationState& other) = default;

    // A state on the heap, freed by release(); null when memory runs out.
    static MAnimationState* create(MAnimations* animations, MSprites* sprites, MPrioritySprites* prioritySprites);
    void release();

    // Starts the action from its beginning; false (nothing changed) when the set lacks it.
    // With keepIfSame, the action already playing goes on.
    bool change(int action, bool keepIfSame);
    // Ticks forward to the start of an element of the action; false when it does not exist
    // or lies behind (the state then stands where the action looped back).
    bool changeElement(int index);
    // One game tick; true when the action looped back in it.
    bool tick();
    // Brings the element and the watched values up to `time`.
    void updateElem();
    // Blends the packet toward the next element's.
    void interpolate();
    // The 1-based element shown `offset` ticks after the current time, wrapping in the loop;
    // 0 without elements, -1 before the action's start.
    int elementAtTime(int offset) const;
    // Draws (or queues on the priority sprites) the current sprite under the parent packet,
    // the element's position scaled by positionScale.
    void draw(const MRenderPacket& parent, MPointF positionScale) const;

    // The action playing, or null. Every animation trigger asks for it.
    MAnimation* currentAction() const
    {
        if (!animations)
            return nullptr;
        const MGroupedMapRAW::Slot* slot = animations->slotAt(actionIndex);
        return slot && slot->used ? animations->itemAt(actionIndex) : nullptr;
    }

    MWatched<std::int32_t> actionNo;
    MWatched<std::int32_t> sprGroup;
    MWatched<std::int32_t> sprIndex;
    MWatched<std::int32_t> elemNo;
    MWatched<std::int32_t> elemCount;
    MWatched<std::int32_t> duration;
    MAnimations* animations = nullptr;
    MSprites* sprites = nullptr;
    std::int32_t actionIndex = 0;
    MAnimElement* element = nullptr;
    MAnimElement* nextElement = nullptr;
    std::int32_t elementIndex = 0;
    std::int32_t elementTime = 0;
    // The action time of the next tick.
    MWatched<std::int32_t> time;
    // The element's sprite slot in `sprites`; -1 when the sprite is missing.
    std::int32_t spriteIndex = 0;
    MRenderPacket packet;
    MPrioritySprites* prioritySprites = nullptr;
    std::int32_t sprPriority = 0;

private:
    void restartAt(int slot);
    int spriteSlot(const MAnimElement* e) const;
};

} // namespace Engine
