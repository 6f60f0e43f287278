/*
 * Joins the debugger's tree to the game block in g_system, in both directions. Registering hands a
 * record to MEmulFields, which finds the engine value it watches, and an edit takes the same
 * tables back to that value. What the engine holds in plain form, such as positions kept as
 * doubles, reaches the tree through watched copies that update() refreshes; lateUpdate() does the
 * same for the trigger lines of the controller being run. The block is looked up at each use and
 * may be null, and then nothing is bound or published.
 */
#include "memuldatamodel.h"

#include "debugdata/mdebuglistobserver.h"
#include "debugger/memulfields.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"
#include "engine/states/mlineinfo.h"
#include "engine/states/mstate.h"

#include <algorithm>
#include <cstring>

using Engine::MGameSystem;
using Engine::MPlayer;

namespace {

// The statedef number shown while no controller runs.
constexpr std::int32_t c_noStatedef = -1111111;

// What the debugger view's executionState shows. update() derives it from the loop phase and, in
// phases 2 to 4, from the inner phase of the player at the current slot.
enum ExecutionState : std::int32_t { Starting = 0, Idle = 1, Running = 2, ExecutingTriggers = 3, ExecutingController = 4 };

// The state machine's inner phases of one controller: its triggerall lines, its numbered
// trigger lines, the controller itself.
enum InnerPhase : std::int32_t { TriggerAllLines = 2, TriggerLines = 3, Controller = 4 };

// The controller the player's state machine stands in, or null between controllers.
const Engine::MState* executing(const MPlayer& player)
{
    // Below inner phase 2 the pointer is ignored even if it still holds a value. From 2 on it is
    // handed out as it is, so callers test it for null.
    return player.machine.innerPhase >= TriggerAllLines ? player.machine.controller : nullptr;
}

// The statedef the controller belongs to: -3 to -1 for the special ones, else the state.
std::int32_t statedefOf(const MPlayer& player)
{
    const int phase = player.machine.outerPhase;
    // Outer phases 1, 2 and 3 stand for statedefs -3, -2 and -1: phase 1 gives 1 - 4 = -3. In
    // other phases the player's own state number is the answer.
    return phase >= 1 && phase <= 3 ? phase - 4 : player.stateNo.value();
}

// The 1-based file line of the trigger line the machine evaluates next; -1 without one.
std::int32_t triggerFileLine(const Engine::MState& state, const Engine::MStateMachineStep& machine)
{
    Engine::MGroupedMap<Engine::MInstructionScope>* lines = state.triggers.lines;
    // The map turns group and line into a slot, and sourceLines is a parallel array indexed by
    // that slot. A missing map, a missing array and a line that is not found all end in -1.
    const int slot = lines ? lines->find(machine.triggerGroup, machine.triggerLine) : -1;
    return slot >= 0 && state.triggers.sourceLines ? state.triggers.sourceLines[slot] : -1;
}

// The state name into the view's buffer (cut to fit) and, changed or not, to every record.
void showStateName(Engine::MDebuggerView& view, const char* name)
{
    view.stateNameHead.assignText(view.stateName, sizeof view.stateName, name);
}

// Projectile b (bits 20 to 31 of the key) of the player, or null.
Engine::MProjectile* projectileOf(MPlayer* player, std::uint32_t key)
{
    return player && player->projectiles ? player->projectiles->itemAt(int((key >> 20) & 0xFFF)) : nullptr;
}

// Refreshes one player's watched copies from values the engine keeps unwatched or spread over
// several fields. The list is needed to turn the state owner's slot into that player's id.
void publishPlayer(MPlayer& player, const Engine::MPlayerList& list)
{
    Engine::MPlayerMirrors& m = player.mirrors;
    m.rootId = player.root ? player.root->id.value() : 0;
    // Slots start at 1, so an owner slot below 1 names no other player and 0 is shown, as it is
    // when the slot is empty.
    const int owner = player.stateOwner.ownerSlot;
    const MPlayer* redirected = owner >= 1 ? list.at(owner) : nullptr;
    m.stateOwner = redirected ? redirected->id.value() : 0;
    m.posX = float(player.pos.x);
    m.posY = float(player.pos.y);
    m.velX = float(player.vel.x);
    m.velY = float(player.vel.y);
    // 1 guarded, 2 hit, 4 reversed; the counter starts at 0 on the contact's tick.
    const int contact = player.moveContact;
    // The mirrors share one counter: a hit (2) whose time is 4 shows 5 in moveContact and moveHit
    // and 0 in moveGuarded. A reversal (4) counts in moveReversed alone. The added 1 keeps the
    // contact's own tick, with time 0, distinct from no contact.
    const int counter = player.moveContactTime + 1;
    m.moveContact = contact == 1 || contact == 2 ? counter : 0;
    m.moveHit = contact == 2 ? counter : 0;
    m.moveGuarded = contact == 1 ? counter : 0;
    m.moveReversed = contact == 4 ? counter : 0;
    // Only bits set in both slots remain: masks 6 and 3 give 2.
    m.hitBy = player.hitBy[0].attr & player.hitBy[1].attr;
    player.commandList.show(player.commands);
}

} // namespace

bool MEmulDataModel::changeDataValue(MDebugData::Item item, MDebugData::Value value)
{
    const MEmulFields::Category* category = MEmulFields::category(MDebugData::categoryOf(item));
    // Comes before the test for a running game, so an edit in such a category is accepted without
    // effect even when there is no game block.
    if (!category || category->readOnly)
        return true;
    if (!Engine::g_system)
        return false;
    const MEmulField* row = nullptr;
    const MEmulFieldRef field = MEmulFields::writeField(*Engine::g_system, item, row);
    // No row means that the field number lies past the category's table, and the category says
    // whether that counts as accepted. A valid row whose record is gone is refused further down by
    // isValid().
    if (!row)
        return category->acceptsBeyond;
    // While the flag is set, changeSource() reports an edit instead of the controller at the
    // current slot. It has to be cleared right after the write, or later changes by the game would
    // pass for edits.
    m_editing = true;
    const bool written = field.isValid() && field.write(row->rule, value, MDebugData::typeOf(item));
    m_editing = false;
    return written;
}

MDebugDataModel::Change MEmulDataModel::changeSource() const
{
    Change source;
    source.edited = m_editing;
    const MGameSystem* block = Engine::g_system;
    // Phase 0 stands in for a missing block. The range test on the next line then leaves player
    // null, so block is not dereferenced without being there.
    const int phase = block ? block->loop.phase : 0;
    const MPlayer* player = phase >= 2 && phase <= 4 ? block->playerAt(block->loop.slot) : nullptr;
    // File and line are filled in only while a controller runs; otherwise they keep the defaults
    // of Change.
    if (!m_editing && player && executing(*player))
        block->playerCodePosition(player, source.file, source.line);
    return source;
}

void MEmulDataModel::update()
{
    MGameSystem* block = Engine::g_system;
    if (!block)
        return;
    Engine::MDebuggerView& view = block->debuggerView;
    const int phase = block->loop.phase;
    MPlayer* current = block->playerAt(block->loop.slot);
    view.executionState = phase;
    if (phase <= 1)
        view.executionState = Starting;
    else if (phase >= 5)
        view.executionState = Idle;
    else if (!current)
        view.executionState = Running;
    else if (current->machine.innerPhase == TriggerAllLines || current->machine.innerPhase == TriggerLines)
        view.executionState = ExecutingTriggers;
    else if (current->machine.innerPhase == Controller)
        view.executionState = ExecutingController;
    view.player = current ? current->id.value() : 0;
    const Engine::MState* state = current ? executing(*current) : nullptr;
    view.statedefNo = state ? statedefOf(*current) : c_noStatedef;
    // An inactive player gets the same blanks as no controller at all, although its statedef
    // number has just been published.
    if (state && current->active) {
        view.controllerKind = state->type;
        showStateName(view, state->lineInfo && state->lineInfo->label ? state->lineInfo->label : "");
        // The same group + 1 numbering as in the keys that lateUpdate() builds: group -1 gives 0.
        view.currentTrigger = current->machine.triggerGroup + 1;
        view.currentTriggerLine = triggerFileLine(*state, current->machine);
    } else {
        view.controllerKind = 0;
        showStateName(view, "---");
        view.currentTrigger = -1;
        view.currentTriggerLine = -1;
    }
    if (Engine::MPlayerList* list = block->playerList) {
        // A first slot below 1 ends the loop before it starts. Slots in between can be empty or
        // hold inactive players, whose copies stay as they were.
        for (int slot = list->first; slot >= 1 && slot <= list->last; ++slot) {
            MPlayer* player = list->at(slot);
            if (player && player->active)
                publishPlayer(*player, *list);
        }
    }
    if (const Engine::MCamera* camera = block->camera)
        view.zoomLevel = camera->zoom * camera->appliedZoom;
}

void MEmulDataModel::lateUpdate()
{
    MGameSystem* block = Engine::g_system;
    if (!block)
        return;
    Engine::MDebugStateMachine& lines = block->stateMachineView;
    const MPlayer* current = block->playerAt(block->loop.slot);
    const Engine::MState* state = current ? executing(*current) : nullptr;
    Engine::MGroupedMap<Engine::MInstructionScope>* scopes = state ? state->triggers.lines : nullptr;
    // The engine sized the entries when the controller was picked.
    const int count = scopes && state->triggers.sourceLines ? std::min(state->triggers.lineCount, lines.size()) : 0;
    for (int i = 0; i < count; ++i) {
        const auto* slot = scopes->slotAt(i);
        // Trigger number + 1 (0 for triggerall) low, the file line high.
        const std::uint32_t trigger = slot ? std::uint32_t(slot->group + 1) & 0xFFFFu : 0u;
        lines.entry(i)->key = trigger | (std::uint32_t(state->triggers.sourceLines[i]) << 16);
    }
    // The count is passed on even when it is 0, so the list also learns that no controller is
    // running.
    lines.update(count);
}

// An item that leads to no engine value gives an empty reference, whose bind() does nothing, so
// the result needs no test here.
void MEmulDataModel::doRegisterData(MDebugData* data)
{
    if (Engine::g_system && data)
        MEmulFields::bindField(*Engine::g_system, data->m_item).bind(data);
}

// Attaches an observer to the list its key names. The low byte is the kind, the next 12 bits are
// the player slot and the top 12 the projectile: 0x00200300 plus the kind means player 3,
// projectile 2. When the owner of the list does not exist, the observer is left unattached.
void MEmulDataModel::doRegisterListObserver(MDebugListObserver* observer)
{
    MGameSystem* block = Engine::g_system;
    if (!block || !observer)
        return;
    const unsigned kind = observer->m_key & 0xFF;
    MPlayer* player = block->playerList ? block->playerList->at(int((observer->m_key >> 8) & 0xFFF)) : nullptr;
    switch (kind) {
    case MDebugListObserver::Players:
        if (block->playerList)
            block->playerList->setObserver(observer);
        break;
    case MDebugListObserver::Targets:
        if (player && player->targets)
            player->targets->setObserver(observer);
        break;
    case MDebugListObserver::Commands:
        if (player) {
            // The list is filled before the observer joins, because update() refreshes it for
            // active players only and may not have run yet.
            player->commandList.show(player->commands);
            player->commandList.setObserver(observer);
        }
        break;
    case MDebugListObserver::BackgroundElements: block->debugBG.setBGObserver(observer); break;
    case MDebugListObserver::BackgroundControllers: block->debugBG.setBGCtrlObserver(observer); break;
    case MDebugListObserver::Projectiles:
        if (player && player->projectiles)
            player->projectiles->setObserver(observer);
        break;
    // The arrow reaches the after-image object and its frames, so there has to be one. The next
    // case uses the dot: it attaches to the member that holds the after-image and therefore needs
    // only the player.
    case MDebugListObserver::PlayerAfterImageFrames:
        if (player && player->afterImage)
            player->afterImage->setObserver(observer);
        break;
    case MDebugListObserver::PlayerAfterImage:
        if (player)
            player->afterImage.setObserver(observer);
        break;
    case MDebugListObserver::ProjectileAfterImage:
        if (Engine::MProjectile* projectile = projectileOf(player, observer->m_key))
            projectile->afterImage.setObserver(observer);
        break;
    case MDebugListObserver::ProjectileAfterImageFrames: {
        Engine::MProjectile* projectile = projectileOf(player, observer->m_key);
        if (projectile && projectile->afterImage)
            projectile->afterImage->setObserver(observer);
        break;
    }
    case MDebugListObserver::Explods:
        if (block->explods)
            block->explods->setObserver(observer);
        break;
    case MDebugListObserver::TriggerLines: block->stateMachineView.setObserver(observer); break;
    default: break;
    }
}
