/*
 * Creates, resets and tears down players, and logs required animations and sprites that a
 * character lacks. create allocates what a player owns and finishes with reset, which runs the
 * separate reset steps and then starts action 0. Players refer to each other through binds,
 * targets, parents, state owners and shared palettes, so destroySelf and releaseDependencies walk
 * the player list to cut those links before a player goes away. Destroying a helper gives its slot
 * back to the list, while release deletes the object itself.
 */
#include "engine/gameplay/player/mplayer.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/animation/manimations.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/character/mcharacterdata.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/platform/msprites.h"
#include "engine/support/mlogger.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

constexpr unsigned ClipboardLines = 3;
constexpr unsigned ClipboardWidth = 157;
constexpr unsigned AIHintCapacity = 80;
constexpr unsigned Sff101 = 0x1000100;
constexpr int MissingListLimit = 8;
constexpr std::uint32_t AllNotFloat = 0xFFFFFFFFu;

double gameWidth()
{
    return g_system ? g_system->gameCoord.width : 320.0;
}

// Together with the extra element added by the callers, this sizes the per-slot arrays: a
// helperMax of 56 gives 60 slots and 61 elements, with valid indices 0 to 60.
int slotCount()
{
    return g_system ? g_system->helperMax + 4 : 4;
}

// With IEEE floats this pattern is a NaN, which compares unequal even to itself, so it has to be
// recognised by its bits or a NaN test and not with ==. memcpy sets the bits without a numeric
// conversion.
float allBitsSet()
{
    float value;
    std::memcpy(&value, &AllNotFloat, sizeof value);
    return value;
}

// Logs the first eight missing items of a list, then " (more)".
class MissingList
{
public:
    MissingList(const MPlayer& player, const char* what) : m_player(player), m_what(what) {}
    // Ends the log line after one to eight items. A cut list has a count of nine and already ended
    // its line in add.
    ~MissingList()
    {
        if (m_count > 0 && m_count <= MissingListLimit)
            MLogger::log("\n");
    }
    // False once the list has been cut.
    bool add(const char* item)
    {
        if (m_count == MissingListLimit) {
            MLogger::log(" (more)\n");
            // Moves the count past the limit so that the destructor does not log a second line
            // end.
            ++m_count;
            return false;
        }
        if (m_count++ == 0)
            MLogger::log("%s (%i) missing required %s: %s", m_player.name, int(m_player.id), m_what, item);
        else
            MLogger::log(", %s", item);
        return true;
    }

private:
    const MPlayer& m_player;
    const char* m_what;
    int m_count = 0;
};

// One row asks for each group with the numbers 0, 10, 20 and so on, indexCount of them; a group of
// -1 is unused.
struct SpriteGroups
{
    int groups[3];
    int indexCount;
};

} // namespace

// Null data makes a helper, which starts without commands, sprites or hints of its own. Returns
// null when any allocation fails.
MPlayer* MPlayer::create(MCharacterData* data)
{
    // The holder owns the half-built player, so the early returns need no cleanup. The release()
    // at the end is the holder's and passes ownership to the caller.
    MReleased<MPlayer> player(new (std::nothrow) MPlayer);
    if (!player) {
        MGameSystem::outOfMemory();
        return nullptr;
    }
    player->charData = data;
    if (g_system)
        player->id = g_system->playerIdCounter++;
    player->isHelper = !data;
    MAnimations* animations = data ? data->animations.get() : nullptr;
    MSprites* sprites = data ? data->sprites.get() : nullptr;
    if (data) {
        player->constants = data->constants;
        player->commands = &data->commands;
        player->sprites = sprites;
        player->ai.hintsEnabled = true;
        if (!player->aiHints.init(AIHintCapacity)) {
            MGameSystem::error("Can't create state controller.\n");
            return nullptr;
        }
        player->aiHints.update(data->aiHints);
        player->ai.difficulty = g_system ? g_system->difficulty() : 0;
    }
    player->animState.reset(
        MAnimationState::create(animations, sprites, g_system ? g_system->prioritySprites : nullptr));
    if (!player->animState) {
        MGameSystem::error("Can't create projectile array.\n");
        return nullptr;
    }
    player->targets.reset(new (std::nothrow) MDebugGroupedMap<MTarget>(MPlayerList::MaxSlots, 0));
    if (!player->targets || !player->targets->isValid()) {
        MGameSystem::error("Can't create target array.\n");
        return nullptr;
    }
    if (!player->createProjectiles()) {
        MGameSystem::error("Can't create projectile array.\n");
        return nullptr;
    }
    // resetGetHit fills these arrays using the same count, so helperMax must not grow while the
    // player exists.
    const int slotTotal = slotCount() + 1;
    player->hitIdBySlot.reset(new (std::nothrow) std::int32_t[slotTotal]);
    player->hitThisFrame.reset(new (std::nothrow) bool[slotTotal]());
    player->clipboard.reset(MErrorClipboard::create(ClipboardLines, ClipboardWidth, false));
    if (!player->hitIdBySlot || !player->hitThisFrame || !player->clipboard)
        return nullptr;
    if (data)
        player->nameHead.assignText(player->name, sizeof player->name, data->name);
    // Comes last because reset uses the targets, arrays, animation state and clipboard made above.
    // For a helper it returns at once, since charData is null.
    player->reset();
    return player.release();
}

// Deletes the object, so the pointer must not be used after this call and the player must have
// come from new.
void MPlayer::release()
{
    // Learned hints go back to the character, which keeps them across matches.
    if (ai.hintsEnabled && charData)
        charData->aiHints.update(aiHints);
    resetEffects();
    releaseProjectiles();
    delete this;
}

void MPlayer::resetVars()
{
    for (MWatched<std::int32_t>& v : var)
        v = 0;
    for (MWatched<float>& v : fvar)
        v = 0.0f;
}

void MPlayer::resetLifeAndPower()
{
    const int percent = g_system ? g_system->options.lifePercent : 100;
    // Rounded, as the round reset rounds it: a round starts at full life.
    lifeMax = int(double(percent) * constants.life / 100.0 + 0.5);
    lifeBar = redLife = lifeMax;
    life = lifeMax;
    // A non-zero team is used as the slot of the player whose power is shared. Without such a
    // player the pointers refer to this player's own fields.
    MPlayer* leader = team != 0 && g_system && g_system->playerList ? g_system->playerList->at(team) : nullptr;
    powerOwner = leader ? &leader->power : &power;
    powerMaxOwner = leader ? &leader->powerMax : &powerMax;
    // Resets this player's own fields, not those behind powerOwner, so a teammate's reset leaves
    // the leader's power alone.
    power = 0;
    powerMax = constants.power;
    powerBar = 0;
    attackMultiplier = float(constants.attack) / 100.0f;
    // Defence works inversely: a value of 200 gives 0.5, while an attack of 200 gives 2.
    defenceMultiplier = 100.0f / float(constants.defence);
}

void MPlayer::resetMotion()
{
    facing = 1;
    nextFacing = 0;
    turnLock = false;
    visible = true;
    pos = prevPos = vel = offset = MVector3D{};
    sprPriority = 0;
    airJumpsLeft = 0;
    pauseMoveTime = 0;
    superPauseMoveTime = 0;
    constrainOnScreen = true;
    edgeFront = edgeBack = playerFront = playerBack = 0;
    for (MWatched<bool>& flag : assertSpecial)
        flag = false;
    cornerPush = MCornerPush{};
    noKeyCtrl = cmdBufferResync = noAutoMove = false;
    cmdBuffer = MCommandBuffer{};
}

// Dereferences charData without a check; reset has already returned if it is null.
void MPlayer::resetState()
{
    commands = &charData->commands;
    spriteOwnerSlot = -1;
    // Drops any state data taken from another player, so the player is back on its own states
    // before stateNo returns to 0.
    stateOwner = MPlayerStateData{};
    animFromOwner = false;
    stateNo = 0;
    prevStateNo = 0;
    std::memset(controllerCounters, 0, sizeof controllerCounters);
    stateTime = 0;
    stateType = 1;
    moveType = 0;
    physics = 1;
    ctrl = true;
    guarding = false;
    hitPauseTime = 0;
    pendingHitPause = 0;
    hitPauseThisTick = false;
    posFreezeTime = 0;
    alive = true;
    lastTargetBindTick = -1;
    moveContact = moveContactTime = 0;
    resetVars();
    for (int i = 0; i < SysVarCount; ++i) {
        sysVar[i] = 0;
        sysFVar[i] = 0.0f;
    }
}

void MPlayer::resetGetHit()
{
    unhittableTime = 0;
    hitBy[0] = hitBy[1] = MHitBySlot{};
    lastAttacker = boundBy = nullptr;
    hitVelAdd[0] = hitVelAdd[1] = 0;
    hitType = hitAnimType = hitAirType = hitGroundType = hitAttr = 0;
    hitDamage = 0;
    hitCount = fallCount = hitShakeTime = hitTime = slideTime = ctrlTime = 0;
    recoverTime = constants.liedownTime;
    hitOffset[0] = hitOffset[1] = hitVel[0] = hitVel[1] = 0;
    // Tuned for a width of 320 and scaled to the game's: at 640 the acceleration is 0.7 and the
    // fall velocity below is -9.
    hitYAccel = float(0.35 * gameWidth() / 320.0);
    hitChainId = hitGuarded = 0;
    fall = false;
    hitFallDamage = 0;
    // A marker no ordinary velocity can equal, so a fall velocity of zero stays distinct from one
    // that was not given.
    fallVel[0] = allBitsSet();
    fallVel[1] = float(-4.5 * gameWidth() / 320.0);
    fallRecover = fallTime = fallRecoverTime = fallKill = 0;
    fallEnvShake = MFallEnvShake{};
    ticksOutOfHit = 0;
    cornerPushVelOff = 0;
    hitDef = MHitDef();
    for (MHitOverride& slot : hitOverride) {
        slot.active = false;
        slot.attr = 0u;
        slot.stateNo = 0;
        slot.time = 0;
        slot.forceAir = false;
    }
    const int slotTotal = slotCount() + 1;
    for (int i = 0; i < slotTotal; ++i) {
        // Zero is not used as the empty value here; -1 marks that no hit id is recorded for the
        // slot.
        hitIdBySlot[i] = -1;
        hitThisFrame[i] = false;
    }
}

// Puts the player back to its starting condition while keeping its id, palette number and AI
// settings. It does nothing without character data.
void MPlayer::reset()
{
    if (!charData)
        return;
    resetLifeAndPower();
    resetMotion();
    targets->clear();
    resetState();
    resetGetHit();
    screenPacket = MRenderPacket{};
    drawPacket = MRenderPacket{};
    resetEffects();
    // Set before change, so that action 0 is looked up in the character's own animations even if
    // the state was using another set.
    animState->animations = charData->animations.get();
    invalidAnim = !animState->change(0, false);
    if (invalidAnim)
        warningFmt("Changed to invalid action %i", 0);
    ownPalFX = MPalFXInfo{};
    runningPalFX = MPalFX{};
    // The whole record is cleared and the settings are copied back one by one, so a new field in
    // MPlayerAI is lost at each reset unless it is added here.
    const MPlayerAI kept = ai;
    ai = MPlayerAI{};
    ai.controlled = kept.controlled;
    ai.hintsEnabled = kept.hintsEnabled;
    ai.difficulty = kept.difficulty;
    // The training settings are the emulator page's, not working fields: a round keeps them.
    ai.dummyControl = kept.dummyControl;
    ai.dummyMode = kept.dummyMode;
    ai.guardMode = kept.guardMode;
    ai.distanceX = kept.distanceX;
    ai.distanceY = kept.distanceY;
    ai.buttonJam = kept.buttonJam;
    enemy = nullptr;
    bind.reset();
    // For this sprite file version the chosen palette is applied by remapping 1,1 to 1,palNo + 1:
    // palNo 2 selects 1,3. The table is emptied first so that remaps from before the reset do not
    // stay.
    if (!isHelper && sprites && sprites->m_version == Sff101) {
        ownRemapTable.m_entryCount = 0;
        MPaletteRemapInfo remap;
        remap.sourceGroup = 1;
        remap.sourceNumber = 1;
        remap.destinationGroup = 1;
        remap.destinationNumber = palNo + 1;
        ownRemapTable.remap(remap);
    }
    clipboard->clear();
}

// Removes a helper from play; other players are left untouched by the early return. The object is
// not deleted, only its slot is released. With destroyOwnHelpers its children go too, recursively;
// otherwise they live on with their own palette copies.
void MPlayer::destroySelf(bool destroyOwnHelpers, bool removeExplods)
{
    if (!isHelper)
        return;
    clearTarget(nullptr);
    if (removeExplods && g_system)
        g_system->removeExplods(id);
    if (g_system)
        g_system->letGoOfHelper(*this);
    MPlayerList* list = g_system ? g_system->playerList : nullptr;
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        MPlayer* other = list->at(s);
        if (!other || !other->active || other == this)
            continue;
        // A bind with a time of zero is left as it is.
        if (other->bind.isPlayer(this) && other->bind.time != 0)
            other->bind.reset();
        // Target entries hold the record only: a helper later in this slot must not be taken for it.
        other->dropTarget(*this);
        // Compared by id and not by the parent pointer. This player's own id stays valid for the
        // test throughout the loop.
        if (other->parentId == id)
            other->takeOwnPalette(*this, destroyOwnHelpers, removeExplods);
    }
    resetEffects();
    sprites = nullptr;
    helperId = 0;
    parentId = 0;
    helperType = 0;
    parent = root = nullptr;
    // Released last: the loop and any nested destroySelf calls still read this record, and
    // afterwards the slot may be given to another helper.
    if (list)
        list->usePlayer(slot, false);
}

// Cuts a child's palette pointers loose from a parent that is going away. It copies the parent's
// values into the child and repoints there, so the child keeps its look and does not follow
// whatever the parent's record holds next. Pointers to anything else are kept.
void MPlayer::takeOwnPalette(const MPlayer& parent, bool destroy, bool removeExplods)
{
    if (palFX == &parent.ownPalFX) {
        ownPalFX = parent.ownPalFX;
        palFX = &ownPalFX;
    }
    if (remapTable == &parent.ownRemapTable) {
        ownRemapTable.m_entryCount = parent.ownRemapTable.m_entryCount;
        for (int i = 0; i < MPaletteRemapTable::Capacity; ++i)
            ownRemapTable.m_entries[i] = parent.ownRemapTable.m_entries[i];
        remapTable = &ownRemapTable;
    }
    // Runs after the copying, so the child no longer points into the parent while it is being
    // destroyed.
    if (destroy)
        destroySelf(true, removeExplods);
}

// Cuts the references other players hold to this one. It must run while the player is still in the
// list and its slot number is valid.
void MPlayer::releaseDependencies()
{
    clearTarget(nullptr);
    MPlayerList* list = g_system ? g_system->playerList : nullptr;
    for (int s = list ? list->first : 1; list && s <= list->last; ++s) {
        MPlayer* other = list->at(s);
        if (!other || other == this)
            continue;
        if (other->isHelper && other->root == this) {
            // Passing false is enough to remove nested helpers, since the loop tests each one
            // against the same root.
            other->destroySelf(false, true);
            continue;
        }
        // A player still running states from this slot is sent back, because those states belong
        // to the character being released.
        if (other->stateOwner.ownerSlot == slot && other->stateOwner.states)
            other->resetRedirection();
        if (other->enemy == this)
            other->enemy = nullptr;
        if (other->lastEnemy == this)
            other->lastEnemy = nullptr;
        if (other->bind.isPlayer(this) && other->bind.time != 0)
            other->bind.reset();
    }
}

// Only logs what is missing; nothing is changed or refused. A character without a sprite map or
// animations gets no list for that part.
void MPlayer::checkRequiredAnimSprites() const
{
    static const SpriteGroups spriteGroups[] = {
        {{5000, 5001, 5002}, 3}, {{5010, 5011, 5012}, 3}, {{5020, -1, -1}, 3}, {{5030, 5031, 5032}, 6},
        {{5040, 5041, 5042}, 3}, {{5060, 5061, 5062}, 2}, {{5070, 5071, 5072}, 3},
    };
    static const int actions[] = {0,    5,    6,    10,   11,   12,   20,   21,   40,   41,   42,   43,   44,
                                  45,   46,   47,   100,  105,  120,  121,  122,  130,  131,  132,  140,  141,
                                  142,  150,  151,  152,  5000, 5001, 5002, 5005, 5006, 5007, 5010, 5011, 5012,
                                  5015, 5016, 5017, 5020, 5021, 5022, 5025, 5026, 5027, 5030, 5040, 5050, 5070,
                                  5080, 5090, 5100, 5160, 5170, 5110, 5120, 5200, 5210, 5300};
    if (!charData)
        return;
    {
        // The inner scope ends the sprite list, and with it the log line, before the animation
        // list starts.
        MissingList missing(*this, "sprites");
        MGroupedMap<MSprite>* map = charData->sprites ? charData->sprites->m_sprites.get() : nullptr;
        bool going = map != nullptr;
        for (const SpriteGroups& row : spriteGroups) {
            for (int group : row.groups) {
                // Once the list is cut, going stays false and the remaining rows pass without
                // lookups. A count of 6 for group 5030 checks 5030,0 to 5030,50.
                for (int i = 0; going && group >= 0 && i < row.indexCount; ++i) {
                    char item[24];
                    std::snprintf(item, sizeof item, "%i,%i", group, i * 10);
                    if (map->find(group, i * 10) < 0)
                        going = missing.add(item);
                }
            }
        }
    }
    MissingList missing(*this, "animation actions");
    MAnimations* animations = charData->animations.get();
    for (int action : actions) {
        char item[16];
        std::snprintf(item, sizeof item, "%i", action);
        // The item is added only when the action is absent, and the loop stops when add reports
        // that the list was cut.
        if (animations && animations->find(0, action) < 0 && !missing.add(item))
            break;
    }
}

} // namespace Engine
