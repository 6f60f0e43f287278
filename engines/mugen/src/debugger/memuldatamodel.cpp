#include "memuldatamodel.h"

#include "debugdata/mdebuglistobserver.h"
#include "debugger/memulfields.h"
#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"

#include <cstring>

using Engine::MGameSystem;
using Engine::MPlayer;

namespace {

// The statedef number shown while no controller runs.
constexpr std::int32_t c_noStatedef = -1111111;

enum ExecutionState : std::int32_t { Starting = 0, Idle = 1, Running = 2 };

// The state name into the view's buffer (cut to fit) and, changed or not, to every record.
void showStateName(Engine::MDebuggerView& view, const char* name)
{
    view.stateNameHead.assignText(view.stateName, sizeof view.stateName, name);
}

void publishPlayer(MPlayer& player, const Engine::MPlayerList& list)
{
    Engine::MPlayerMirrors& m = player.mirrors;
    m.rootId = player.root ? player.root->id.value() : 0;
    const int owner = player.stateOwner.ownerSlot;
    const MPlayer* redirected = owner >= 1 ? list.at(owner) : nullptr;
    m.stateOwner = redirected ? redirected->id.value() : 0;
    m.posX = float(player.pos.x);
    m.posY = float(player.pos.y);
    m.velX = float(player.vel.x);
    m.velY = float(player.vel.y);
    // 1 guarded, 2 hit, 4 reversed; the counter starts at 0 on the contact's tick.
    const int contact = player.moveContact;
    const int counter = player.moveContactTime + 1;
    m.moveContact = contact == 1 || contact == 2 ? counter : 0;
    m.moveHit = contact == 2 ? counter : 0;
    m.moveGuarded = contact == 1 ? counter : 0;
    m.moveReversed = contact == 4 ? counter : 0;
    m.hitBy = player.hitBy[0].attr & player.hitBy[1].attr;
    player.commandList.show(player.commands);
}

} // namespace

bool MEmulDataModel::changeDataValue(MDebugData::Item item, MDebugData::Value value)
{
    const MEmulFields::Category* category = MEmulFields::category(MDebugData::categoryOf(item));
    if (!category || category->readOnly)
        return true;
    if (!Engine::g_system)
        return false;
    const MEmulField* row = nullptr;
    const MEmulFieldRef field = MEmulFields::writeField(*Engine::g_system, item, row);
    if (!row)
        return category->acceptsBeyond;
    return field.isValid() && field.write(row->rule, value, MDebugData::typeOf(item));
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
    // The state machine's break stages (triggers, controller) join here with the state machine.
    view.player = current ? current->id.value() : 0;
    view.statedefNo = c_noStatedef;
    view.controllerKind = 0;
    showStateName(view, "---");
    view.currentTrigger = -1;
    view.currentTriggerLine = -1;
    if (Engine::MPlayerList* list = block->playerList) {
        for (int slot = list->first; slot >= 1 && slot <= list->last; ++slot) {
            MPlayer* player = list->at(slot);
            if (player && player->active)
                publishPlayer(*player, *list);
        }
    }
}

void MEmulDataModel::lateUpdate()
{
    // The trigger-line keys come with the state machine's mirror of the controller's lines.
}

void MEmulDataModel::doRegisterData(MDebugData* data)
{
    if (Engine::g_system && data)
        MEmulFields::bindField(*Engine::g_system, data->m_item).bind(data);
}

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
            player->commandList.show(player->commands);
            player->commandList.setObserver(observer);
        }
        break;
    case MDebugListObserver::BackgroundElements: block->debugBG.setBGObserver(observer); break;
    case MDebugListObserver::BackgroundControllers: block->debugBG.setBGCtrlObserver(observer); break;
    case MDebugListObserver::TriggerLines: block->stateMachineView.setObserver(observer); break;
    default:
        // Projectiles, after-images, explods and trigger lines come with their engine lists.
        break;
    }
}
