/*
 * Plays one action of an animation set and draws its current sprite. change() picks the action,
 * and each tick() wraps the time if needed, finds the element for it, builds the packet to draw
 * and then advances the clocks. updateElem() is the shared step that derives element, sprite slot
 * and next element from the time, so the time must be set before it runs. draw() only reads the
 * result of the last update.
 */
#include "manimationstate.h"

#include "engine/gameplay/animation/manimations.h"
#include "engine/platform/mgraphicssystem.h"
#include "engine/platform/mprioritysprites.h"
#include "engine/platform/msprites.h"

#include <new>

namespace Engine {

MAnimationState::MAnimationState(MAnimations* animations, MSprites* sprites, MPrioritySprites* prioritySprites)
    : animations(animations), sprites(sprites), prioritySprites(prioritySprites)
{
}

MAnimationState* MAnimationState::create(MAnimations* animations, MSprites* sprites,
                                         MPrioritySprites* prioritySprites)
{
    return new (std::nothrow) MAnimationState(animations, sprites, prioritySprites);
}

void MAnimationState::release()
{
    // The object must come from create(), and no pointer to it may be used afterwards.
    delete this;
}

int MAnimationState::spriteSlot(const MAnimElement* e) const
{
    // Gives -1 without a sprite set, which draw() takes as nothing to show.
    return sprites && sprites->m_sprites ? sprites->m_sprites->find(e->group, e->image) : -1;
}

// Leaves the times alone: callers set them, then let updateElem() walk on from element 0.
void MAnimationState::restartAt(int slot)
{
    actionIndex = slot;
    const MAnimation* a = currentAction();
    element = a ? a->element(0) : nullptr;
    elementIndex = 0;
}

bool MAnimationState::change(int action, bool keepIfSame)
{
    if (!animations)
        return false;
    if (unsigned(actionIndex) > animations->count()) {
        restartAt(0);
        updateElem();
    }
    int slot = animations->find(0, action);
    // An unknown action is refused before the current one is replaced.
    if (slot < 0)
        return false;
    if (unsigned(slot) > animations->count())
        slot = 0;
    // A state that never played has nothing to keep.
    if (keepIfSame && slot == actionIndex && element)
        return true;
    restartAt(slot);
    // Cleared first because updateElem() picks the element by time.
    elementTime = 0;
    time = 0;
    updateElem();
    const MAnimation* a = currentAction();
    actionNo = action;
    elemCount = a ? a->elementCount : 0;
    duration = a ? a->duration : 0;
    return true;
}

bool MAnimationState::tick()
{
    bool looped = false;
    const MAnimation* a = currentAction();
    // With duration 20 and loop start 8, time 20 becomes 8 and the walk restarts from element 0. A
    // duration of -1 never wraps.
    if (a && duration != -1 && time >= duration) {
        time = a->loopStartTime;
        restartAt(actionIndex);
        // The loop shows its element afresh.
        elementTime = 0;
        looped = true;
    }
    updateElem();
    if (element) {
        // Copied afresh each tick, so interpolation starts from the element's own values and does
        // not build up.
        packet = element->packet;
        interpolate();
    }
    ++elementTime;
    time = time + 1;
    return looped;
}

void MAnimationState::updateElem()
{
    const MAnimation* a = currentAction();
    const MAnimElement* before = element;
    bool walked = false;
    if (a) {
        for (int i = elementIndex; MAnimElement* e = a->element(i); ++i) {
            // The last element already started wins: with starts 0, 5, 5 and 9, time 5 shows index
            // 2 and passes over the zero-length index 1.
            if (e->startTime > time)
                break;
            elementIndex = i;
            element = e;
            walked = true;
        }
    }
    if (walked)
        spriteIndex = spriteSlot(element);
    if (element != before)
        elementTime = 0;
    nextElement = nullptr;
    if (a && element) {
        nextElement = a->element(elementIndex + 1);
        // The last element leads back to the loop start, so it can blend across the wrap.
        if (!nextElement)
            nextElement = a->element(a->loopStartElement);
    }
    sprGroup = element ? element->group : -1;
    sprIndex = element ? element->image : -1;
    elemNo = elementIndex + 1;
}

void MAnimationState::interpolate()
{
    if (!element || !nextElement || element == nextElement || element->time <= 0)
        return;
    // An element starting at 5 and lasting 4 gives f = 0.5 at time 7, so x from 0 to 10 shows 5.
    // The 64-bit subtraction cannot overflow.
    const float f = float(std::int64_t(time) - element->startTime) / float(element->time);
    const float g = 1 - f;
    const MRenderPacket& from = element->packet;
    const MRenderPacket& to = nextElement->packet;
    auto blend = [f, g](float a, float b) { return a * g + b * f; };
    if (nextElement->interpolateOffset) {
        packet.posX = blend(from.posX, to.posX);
        packet.posY = blend(from.posY, to.posY);
    }
    // Alphas are mixed only between equal blend kinds; otherwise the current element's stay.
    if (nextElement->interpolateBlend && from.trans == to.trans) {
        packet.dstAlpha = blend(from.dstAlpha, to.dstAlpha);
        packet.srcAlpha = blend(from.srcAlpha, to.srcAlpha);
    }
    if (nextElement->interpolateScale) {
        packet.scaleX = blend(from.scaleX, to.scaleX);
        packet.scaleY = blend(from.scaleY, to.scaleY);
    }
    if (nextElement->interpolateAngle)
        packet.angleZ = blend(from.angleZ, to.angleZ);
}

bool MAnimationState::changeElement(int index)
{
    const MAnimation* a = currentAction();
    if (!a || index < 0 || index >= a->elementCount)
        return false;
    if (index == elementIndex)
        return true;
    // Plays forward tick by tick until the element shows, so the state has moved even when false
    // is returned.
    for (;;) {
        // An action that never loops cannot come back to an element behind it.
        if (duration == -1 && elementIndex > index)
            return false;
        if (tick())
            return false;
        if (elementIndex == index) {
            // tick() has already stepped past the moment shown, so both clocks go back by one.
            // With starts 0 and 5, reaching index 1 leaves the time at 5 and not 6.
            --elementTime;
            time = time - 1;
            return true;
        }
    }
}

int MAnimationState::elementAtTime(int offset) const
{
    const MAnimation* a = currentAction();
    if (!a)
        return 0;
    const int start = a->loopStartTime;
    // Widened so that adding the offset cannot overflow.
    long long t = (long long)time + offset;
    if (t < 0) {
        if (time < duration)
            return -1;
        t = (long long)time - offset + duration - start;
    }
    // With duration 20 and loop start 8, t = 23 becomes 8 + 15 % 12 = 11. An empty loop would
    // divide by zero, so it stays at its start.
    if (duration != -1 && t >= duration)
        t = duration == start ? start : start + (t - start) % (duration - start);
    int shown = 0;
    for (int i = 0; i < a->elementCount; ++i) {
        const MAnimElement* e = a->element(i);
        if (!e || e->startTime > t)
            break;
        ++shown;
    }
    // The count of started elements is also the number of the one shown, counted from 1.
    return shown;
}

void MAnimationState::draw(const MRenderPacket& parent, MPointF positionScale) const
{
    if (spriteIndex < 0 || !sprites || !sprites->m_sprites)
        return;
    MRenderPacket local = packet;
    local.combineFlipAndScaleOnPos(parent);
    // Scaled before combining, so the parent's own position is not multiplied by it.
    local.posX *= positionScale.x;
    local.posY *= positionScale.y;
    local.combine(parent);
    // With a queue the sprite is only recorded, along with the palette effect and remap table in
    // force now; without one it is drawn at once.
    if (prioritySprites) {
        MPrioritySprite queued;
        queued.priority = sprPriority;
        queued.sprites = sprites;
        queued.sprite = spriteIndex;
        queued.palFX = MGraphicsSystem::m_userPalFX;
        queued.remapTable = MSprites::s_remapTable;
        queued.packet = local;
        prioritySprites->insert(queued);
        return;
    }
    const MSprite* sprite = sprites->m_sprites->itemAt(spriteIndex);
    if (sprite)
        MGraphicsSystem::drawSprite(sprite, sprites->remappedPalette(sprite->m_palette), local);
}

} // namespace Engine
