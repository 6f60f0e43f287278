/*
 * Keeps a fixed array of explod slots and runs each explod from creation to removal by slot index.
 * The create functions take the lowest free slot from newExplod, mark it in use with activate,
 * fill it in and raise m_activeCount; free undoes this. update is the per-tick path: it tests for
 * a freeze, then for removal, then steps the animation, the motion and the bind. When the debugger
 * is to be told, its rows are the active slots in slot order, so each notice has to match what
 * rowOf counts. Slots never move, so pointers to them and into them stay good.
 */
#include "engine/gameplay/explod/mexplods.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimation.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/screens/mfightscreen.h"

#include <cstring>
#include <new>

namespace Engine {

namespace {

// The total time of the action playing: 0 without one, -1 for an endless action.
int actionLength(const MAnimationState* state)
{
    const MAnimation* action = state ? state->currentAction() : nullptr;
    // createFromAnimation stores this as the remove time, so an endless action's -1 also means the
    // explod is not freed by time.
    return action ? action->duration : 0;
}

} // namespace

MExplods* MExplods::create(unsigned capacity, MPrioritySprites* prioritySprites, bool notifyDebugger)
{
    MExplods* pool = new (std::nothrow) MExplods;
    if (!pool)
        return nullptr;
    pool->m_slots.reset(new (std::nothrow) MExplod[capacity]);
    bool made = bool(pool->m_slots);
    // The capacity stays 0 when the array could not be made, so no loop touches a missing slot.
    pool->m_capacity = made ? capacity : 0;
    for (unsigned i = 0; made && i < capacity; ++i) {
        // The first failure ends the loop and leaves later slots with a null animation, which the
        // destructor allows for.
        pool->m_slots[i].animation = MAnimationState::create(nullptr, nullptr, prioritySprites);
        made = pool->m_slots[i].animation != nullptr;
    }
    if (!made) {
        // m_notifyDebugger is still false at this point, so giving up sends the debugger nothing.
        pool->release();
        return nullptr;
    }
    pool->m_notifyDebugger = notifyDebugger;
    return pool;
}

MExplods::~MExplods()
{
    // Slots hold their animation states by plain pointer, so they are released here before the
    // array goes.
    for (unsigned i = 0; m_slots && i < m_capacity; ++i)
        if (m_slots[i].animation)
            m_slots[i].animation->release();
}

void MExplods::release()
{
    removeAll();
    delete this;
}

MExplod* MExplods::slot(int index) const
{
    // Negative indexes give null, so the -1 of a failed create or find can be passed straight in.
    return index >= 0 && unsigned(index) < m_capacity ? &m_slots[index] : nullptr;
}

int MExplods::rowOf(int index) const
{
    // Counts the active slots below the index: with 0, 2 and 5 active, slot 5 is row 2. The slot
    // itself is not counted, so the row is the same before and after it is activated.
    int row = 0;
    for (int i = 0; i < index; ++i)
        row += m_slots[i].active ? 1 : 0;
    return row;
}

MExplod* MExplods::newExplod(int& index, bool notify)
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        MExplod& e = m_slots[i];
        // The slot returned is not yet active. The caller must call activate, or the next request
        // would get the same slot.
        if (e.active)
            continue;
        e.ownPalFX = MPalFXInfo{};
        e.palFX = &e.ownPalFX;
        e.paletteRemap = &e.ownRemapTable;
        index = int(i);
        if (m_notifyDebugger && notify)
            itemAdded(rowOf(index), index, 1);
        return &e;
    }
    return nullptr;
}

// Used after a create with notify false, so that the row appears once its fields are filled in.
void MExplods::notifyAdded(int index)
{
    if (m_notifyDebugger && slot(index))
        itemAdded(rowOf(index), index, 1);
}

// The slot must be active: nothing here tests it, and a second call would put m_activeCount out of
// step with the slots.
void MExplods::free(int index)
{
    if (m_notifyDebugger)
        itemRemoved(rowOf(index), 1);
    m_slots[index].deactivate();
    --m_activeCount;
}

int MExplods::createFromAnimation(int action, MAnimations* animations, MSprites* sprites, bool notify)
{
    // Tested before a slot is taken, so a missing action sends no row to the debugger.
    if (!animations || animations->find(0, action) < 0)
        return -1;
    int index = -1;
    MExplod* e = newExplod(index, notify);
    if (!e)
        return -1;
    e->activate();
    e->type = MExplod::Animation;
    e->animation->animations = animations;
    e->animation->sprites = sprites;
    // On failure the row already announced is withdrawn. The slot is deactivated directly, not
    // through free, because m_activeCount has not been raised yet.
    if (!e->animation->change(action, false)) {
        if (m_notifyDebugger && notify)
            itemRemoved(rowOf(index), 1);
        e->deactivate();
        return -1;
    }
    e->sprites = sprites;
    e->removeTime = actionLength(e->animation);
    ++m_activeCount;
    return index;
}

int MExplods::createFromSprite(int group, int number, MSprites* sprites)
{
    const int sprite = sprites && sprites->m_sprites ? sprites->m_sprites->find(group, number) : -1;
    if (sprite < 0)
        return -1;
    int index = -1;
    MExplod* e = newExplod(index, true);
    if (!e)
        return -1;
    e->activate();
    e->type = MExplod::Sprite;
    e->sprites = sprites;
    e->spriteIndex = sprite;
    ++m_activeCount;
    return index;
}

int MExplods::createFromText(const char* text, const MFont* font, int bank, MFont::AlignmentType alignment,
                             int red, int green, int blue)
{
    int index = -1;
    MExplod* e = newExplod(index, true);
    if (!e)
        return -1;
    e->activate();
    e->type = MExplod::Text;
    // At most 63 characters are taken, so the terminator always fits: a text of 100 characters
    // gives length 63 and the zero goes to text[63]. A null text becomes an empty one.
    const std::size_t length = text ? strnlen(text, MExplod::TextSize - 1) : 0;
    std::memcpy(e->text, text ? text : "", length);
    e->text[length] = 0;
    e->font = font;
    e->bank = bank;
    e->alignment = alignment;
    e->textColor[0] = red;
    e->textColor[1] = green;
    e->textColor[2] = blue;
    ++m_activeCount;
    return index;
}

int MExplods::createFromPlayer(const MPlayer& player, int action, bool own, const MVector3D& position, int flip,
                               bool guard)
{
    // The default is put in first, so a player whose default spark is -1 gets no spark either.
    if (action == -2)
        action = guard ? player.constants.guardSparkNo : player.constants.sparkNo;
    if (action == -1)
        return -1;
    const MFightScreen* fight = g_system ? g_system->fightScreen : nullptr;
    // A missing set makes createFromAnimation return -1. Past that test, a common spark therefore
    // has a fight screen, and the scale below can use `fight` and g_system unchecked.
    MAnimations* animations = own ? (player.charData ? player.charData->animations.get() : nullptr)
                                  : (fight ? fight->commonFxAnimations : nullptr);
    MSprites* sprites = own ? player.sprites : (fight ? fight->commonFxSprites : nullptr);
    const int index = createFromAnimation(action, animations, sprites, false);
    if (index < 0)
        return -1;
    MExplod& e = m_slots[index];
    // Player 0 means no owner: the spark ignores its player's hit pause, and draw by layer does
    // not ask whether an owner may be drawn.
    e.player = 0;
    e.id = 0;
    const double place[3] = {position.x, position.y, position.z};
    for (int axis = 0; axis < 3; ++axis) {
        e.startPos[axis] = float(place[axis]);
        e.pos[axis] = place[axis];
    }
    const double scale = own ? player.localScale() : double(fight->commonFxScale) * g_system->motifScale;
    e.scale[0] = e.scale[1] = scale;
    // Both move times equal the remove time, so the spark plays on through a Pause or SuperPause
    // for its whole life; an endless action gives -1 to all three.
    e.superMoveTime = e.removeTime;
    e.pauseMoveTime = e.removeTime;
    e.posType = 3;
    e.layer = 2;
    e.flip = flip;
    e.space = MExplod::Stage;
    if (own) {
        e.paletteRemap = &e.ownRemapTable;
        // Takes a copy, so later changes to the player's remap do not reach a spark already made.
        e.ownRemapTable = *player.remapTable;
    }
    e.refreshMirrors();
    notifyAdded(index);
    return index;
}

int MExplods::find(int playerId, int explodId) const
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        const MExplod& e = m_slots[i];
        if (e.active && e.player == playerId && (explodId == -1 || e.id == explodId))
            return int(i);
    }
    return -1;
}

int MExplods::count(int playerId, int explodId) const
{
    int n = 0;
    for (unsigned i = 0; i < m_capacity; ++i) {
        const MExplod& e = m_slots[i];
        n += e.active && e.player == playerId && (explodId == -1 || e.id == explodId) ? 1 : 0;
    }
    return n;
}

// A pause and the owner's hit pause are separate tests; ignoreHitPause and having no owner excuse
// an explod from the second only.
bool MExplods::frozen(const MExplod& e) const
{
    if (!g_system)
        return false;
    const int pause = g_system->activePause;
    if (pause >= 0) {
        // With a move time of 10 the explod still updates at times 0 to 10 and stops at 11. With
        // 0, a new explod still gets its first update.
        const int moveTime = pause == 1 ? e.superMoveTime : e.pauseMoveTime;
        if (e.time > moveTime && moveTime != -1)
            return true;
    }
    if (e.player == 0 || e.ignoreHitPause || !g_system->playerList)
        return false;
    const int index = g_system->findPlayerByID(e.player);
    // The found index counts from 0 and the list is asked for one more. An owner no longer found
    // freezes nothing.
    const MPlayer* owner = index >= 0 ? g_system->playerList->at(index + 1) : nullptr;
    return owner && owner->hitPauseThisTick;
}

void MExplods::update(int index)
{
    MExplod* e = slot(index);
    // The freeze is tested before removal, so an explod whose time runs out during a pause stays
    // until it may move again.
    if (!e || !e->active || frozen(*e))
        return;
    // The -1 must be excluded, since any time from 0 up is past it.
    if (e->time >= e->removeTime && e->removeTime != -1) {
        free(index);
        return;
    }
    if (e->type == MExplod::Animation)
        e->animation->tick();
    // The first update leaves the explod where it was placed. Position moves before velocity
    // changes: from 0 with velocity 2 and acceleration 1, three updates give 0, 2 and 5.
    if (e->time > 0) {
        const int axes = e->space == MExplod::Stage ? 3 : 2;
        for (int axis = 0; axis < axes; ++axis) {
            e->pos[axis] += e->vel[axis];
            e->vel[axis] += e->accel[axis];
        }
    }
    // Runs after the motion, so a live bind to a player sets the position last.
    bindStep(*e);
    e->time = e->time + 1;
    e->refreshMirrors();
}

void MExplods::bindStep(MExplod& e)
{
    MPlayerBind& bind = e.bind;
    // A negative time holds for good; only a positive one counts down. From 2, this tick and the
    // next still follow the player, and the second reaches 0 and drops the bind below in the same
    // call.
    if (bind.time != 0) {
        // Slot 0 is a bind to the time alone: it counts down without moving the explod.
        if (bind.bound && bind.playerSlot >= 1 && bind.player()) {
            bind.updatePos(&e.pos[0], &e.pos[1], &e.pos[2], nullptr);
            for (int axis = 0; axis < 3; ++axis)
                e.pos[axis] += e.startPos[axis];
        }
        if (bind.time > 0)
            bind.time = bind.time - 1;
    }
    if (!bind.bound || bind.time != 0)
        return;
    // Turns a screen explod whose timed bind has run out into a stage explod. Clearing `bound`
    // afterwards keeps this from running twice.
    if (bind.playerSlot == 0 && e.space == MExplod::Screen)
        unbindToStage(e);
    bind.bound = false;
    bind.playerId = 0;
    bind.posX = 0.0f;
    bind.posY = 0.0f;
    bind.posZ = 0;
    bind.facing = 0;
}

void MExplods::unbindToStage(MExplod& e)
{
    // Solves the camera projection backwards so the explod stays where it is seen. With zoom 2,
    // screen scale 1, centre 320 and camera at 50, a screen x of 420 gives (420 - 320) / 2 + 50 =
    // 100.
    const MStageView view = g_system ? g_system->currentStageView() : MStageView{};
    const double k = double(view.zoom) * view.screenScale;
    e.pos[0] = (e.pos[0] - view.centerX) / k + view.cameraX;
    e.pos[1] = (e.pos[1] - view.baseY(view.zoom)) / k - view.botZ;
    e.pos[2] = 0;
    e.space = MExplod::Stage;
}

void MExplods::draw(int layer)
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        MExplod& e = m_slots[i];
        if (!e.active || e.drawnDirectly || e.layer != layer)
            continue;
        if (e.player != 0 && g_system && g_system->playerList) {
            const int index = g_system->findPlayerByID(e.player);
            const MPlayer* owner = index >= 0 ? g_system->playerList->at(index + 1) : nullptr;
            // An explod whose owner is not found is still drawn.
            if (owner && !g_system->canRender(owner))
                continue;
        }
        e.draw();
    }
}

// Draws in slot order, whatever the layer, and without asking about owners.
void MExplods::draw()
{
    for (unsigned i = 0; i < m_capacity; ++i)
        if (m_slots[i].active && !m_slots[i].drawnDirectly)
            m_slots[i].draw();
}

void MExplods::drawShadow()
{
    for (unsigned i = 0; i < m_capacity; ++i)
        if (m_slots[i].active && m_slots[i].shadowOn)
            m_slots[i].drawShadow();
}

void MExplods::remove(int playerId, int explodId)
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        const MExplod& e = m_slots[i];
        // Freeing inside the loop is fine because freeing a slot does not move the others.
        if (e.active && e.player == playerId && (explodId == -1 || e.id == explodId))
            free(int(i));
    }
}

void MExplods::remove(int index)
{
    const MExplod* e = slot(index);
    // As unsigned, an endless -1 becomes the largest value and fails the test, so only 0 and 1
    // pass.
    if (e && e->active && unsigned(e->removeTime) <= 1u)
        free(index);
}

void MExplods::getHit(int playerId)
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        const MExplod& e = m_slots[i];
        if (e.active && e.player == playerId && e.removeOnGetHit)
            free(int(i));
    }
}

void MExplods::letGoOf(const MPlayer& player)
{
    for (unsigned i = 0; i < m_capacity; ++i) {
        MExplod& e = m_slots[i];
        if (!e.active)
            continue;
        if (e.bind.isPlayer(&player)) {
            e.bind.reset();
            continue;
        }
        // Compares addresses: only an explod pointing at this very member is changed. It takes the
        // values into its own slot and then points there, so the look stays the same.
        if (e.palFX == &player.ownPalFX) {
            e.ownPalFX = player.ownPalFX;
            e.palFX = &e.ownPalFX;
        }
        if (e.paletteRemap == &player.ownRemapTable) {
            e.ownRemapTable = player.ownRemapTable;
            e.paletteRemap = &e.ownRemapTable;
        }
    }
}

void MExplods::clear()
{
    // One notice covers all rows and must come while m_activeCount still holds their number. The
    // slots are then deactivated directly, as free would report each one again.
    removeAll();
    for (unsigned i = 0; i < m_capacity; ++i)
        if (m_slots[i].active)
            m_slots[i].deactivate();
    m_activeCount = 0;
}

// Only tells the debugger that its rows are gone; the slots are left as they are.
void MExplods::removeAll()
{
    if (m_notifyDebugger && m_activeCount > 0)
        itemRemoved(0, int(m_activeCount));
}

void MExplods::addAll()
{
    if (!m_notifyDebugger)
        return;
    int row = 0;
    // Counting rows along the way gives the same numbers as rowOf without a rescan for each slot.
    for (unsigned i = 0; i < m_capacity; ++i)
        if (m_slots[i].active)
            itemAdded(row++, int(i), 1);
}

} // namespace Engine
