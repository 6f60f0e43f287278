/*
 * Keeps one playback object per map slot and pairs them by slot number: the map says which slots
 * are in use and where each animation stands, and m_states holds what plays there. Adding takes a
 * slot, tops up the playbacks if the map grew, then starts the action. Ticking frees the slots
 * whose action ended, and drawing turns each stored place into a parent packet for its playback. A
 * freed slot keeps its playback for the next animation.
 */
#include "engine/gameplay/persistanim/mpersistanims.h"

#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/platform/mrenderpacket.h"

#include <new>

namespace Engine {

void MPersistAnims::StateRelease::operator()(MAnimationState* state) const
{
    // Playbacks end through release, so the smart pointer must not fall back to delete.
    state->release();
}

MPersistAnims::MPersistAnims() : m_map(StartCapacity, GrowStep) {}

std::unique_ptr<MPersistAnims> MPersistAnims::create()
{
    // The private constructor rules out make_unique; nothrow turns a failed allocation into the
    // null tested next.
    std::unique_ptr<MPersistAnims> anims(new (std::nothrow) MPersistAnims);
    if (!anims || !anims->m_map.isValid() || !anims->makeStates())
        return nullptr;
    return anims;
}

bool MPersistAnims::used(int slot) const
{
    const MGroupedMapRAW::Slot* s = m_map.slotAt(slot);
    return s && s->used;
}

bool MPersistAnims::makeStates()
{
    m_states.reserve(m_map.capacity());
    // Only the shortfall is made: if the map goes from 32 to 64 slots, 32 playbacks are appended
    // and the first 32 keep running undisturbed.
    while (m_states.size() < m_map.capacity()) {
        StatePtr state(MAnimationState::create(nullptr, nullptr, nullptr));
        if (!state)
            return false;
        m_states.push_back(std::move(state));
    }
    return true;
}

bool MPersistAnims::add(Group group, const Place& place, int action, MAnimations* animations, MSprites* sprites)
{
    // Tested before a slot is taken, so a missing action leaves nothing to undo.
    if (!animations || animations->find(0, action) < 0)
        return false;
    const int slot = m_map.add(group, action, place);
    if (slot < 0)
        return false;
    // A grown map needs playbacks for its new slots.
    if (!makeStates()) {
        m_map.removeAt(slot);
        return false;
    }
    MAnimationState& state = *m_states[std::size_t(slot)];
    // The slot's playback may have served an earlier animation, so both sets are replaced before
    // the action is started.
    state.animations = animations;
    state.sprites = sprites;
    if (!state.change(action, false)) {
        m_map.removeAt(slot);
        return false;
    }
    return true;
}

void MPersistAnims::tick()
{
    for (int slot = 0; slot < int(m_map.capacity()); ++slot) {
        if (used(slot) && m_states[std::size_t(slot)]->tick())
            m_map.removeAt(slot);
    }
}

void MPersistAnims::draw(MPointF origin) const
{
    // Walks the capacity, not the count, because freed slots leave gaps between used ones.
    for (int slot = 0; slot < int(m_map.capacity()); ++slot) {
        if (!used(slot))
            continue;
        const Place& place = *m_map.itemAt(slot);
        MRenderPacket parent;
        // A place at x 500 with the origin at 420 is drawn at 80.
        parent.posX = place.at.x - origin.x;
        parent.posY = place.at.y - origin.y;
        parent.scaleX = place.scale.x;
        parent.scaleY = place.scale.y;
        parent.outerFlip = place.flip ? 1 : 0;
        parent.flags = MRenderPacket::Position | MRenderPacket::InnerScale | MRenderPacket::OuterFlip;
        // The parent's scale reaches the element offsets already.
        m_states[std::size_t(slot)]->draw(parent, MPointF{1.0f, 1.0f});
    }
}

void MPersistAnims::clear()
{
    m_map.clear();
}

const MPersistAnims::Place* MPersistAnims::placeAt(int slot) const
{
    return used(slot) ? m_map.itemAt(slot) : nullptr;
}

int MPersistAnims::groupAt(int slot) const
{
    return used(slot) ? m_map.slotAt(slot)->group : 0;
}

const MAnimationState* MPersistAnims::animationAt(int slot) const
{
    return used(slot) ? m_states[std::size_t(slot)].get() : nullptr;
}

} // namespace Engine
