#pragma once

#include "mugenglobal.h"

#include "engine/platform/mgeometry.h"
#include "engine/support/mgroupedmap.h"

#include <memory>
#include <vector>

namespace Engine {

class MAnimations;
class MAnimationState;
class MSprites;

// The animations GameMakeAnim leaves in the fight: each plays one action of the fight
// screen's common effects at a point of the stage until the action ends. The map's group
// keeps what the controller asked (under the players or over them); the fight draws every
// animation under the players and again over them, whatever its group.
class MPersistAnims
{
public:
    enum Group { Over = 1, Under = 2 };
    // Where one is drawn: a screen point plus the camera's screen origin at its making, so it
    // stays on its spot of the stage; mirrored when its maker faced left.
    struct Place
    {
        MPointF at;
        bool flip;
        MPointF scale;
    };
    static constexpr unsigned StartCapacity = 32;
    static constexpr unsigned GrowStep = 32;

    // Null when the map's arrays fail to allocate.
    static std::unique_ptr<MPersistAnims> create();

    // The action played from its start at the place; false (nothing added) when the set
    // lacks the action or memory runs out.
    bool add(Group group, const Place& place, int action, MAnimations* animations, MSprites* sprites);
    // One tick of each; those whose action ended in it leave the map.
    void tick();
    // Every animation in map order, at its place less the origin.
    void draw(MPointF origin) const;
    void clear();

    unsigned count() const { return m_map.count(); }
    unsigned capacity() const { return m_map.capacity(); }
    // A used slot's place, group and playback; null (group 0) for a free slot.
    const Place* placeAt(int slot) const;
    int groupAt(int slot) const;
    const MAnimationState* animationAt(int slot) const;

private:
    struct StateRelease
    {
        void operator()(MAnimationState* state) const;
    };
    using StatePtr = std::unique_ptr<MAnimationState, StateRelease>;

    MPersistAnims();
    bool used(int slot) const;
    // A playback for every slot of the map, so that a fight makes none; false without memory.
    bool makeStates();

    MGroupedMap<Place> m_map;
    // The playback of each slot, by slot.
    std::vector<StatePtr> m_states;
};

} // namespace Engine
