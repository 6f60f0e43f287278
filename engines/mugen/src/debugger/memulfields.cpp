/*
 * Finds the engine value behind an item of the debug tree and the rule for writing to it. An
 * item's category picks an entry of c_categories, whose locator uses the item's indexes to find a
 * record in the game block; the item's field then picks a row, whose ref function turns that
 * record into a MEmulFieldRef. bindField() and writeField() share this path and differ only in the
 * row a category may force. Records travel as void*, so a table may only be paired with a locator
 * that returns the type its ref functions cast to. A missing record or an index out of range gives
 * an empty reference.
 */
#include "memulfields.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/afterimage/mafterimage.h"
#include "engine/gameplay/animation/manimationstate.h"
#include "engine/gameplay/background/mbgdef.h"
#include "engine/gameplay/character/mcommands.h"
#include "engine/gameplay/explod/mexplod.h"
#include "engine/gameplay/explod/mexplods.h"
#include "engine/gameplay/match/mroundinfo.h"
#include "engine/gameplay/player/mplayer.h"
#include "engine/gameplay/player/mplayerlist.h"
#include "engine/gameplay/projectile/mprojectile.h"
#include "engine/gameplay/projectile/mprojectiles.h"
#include "engine/gameplay/stage/mcamera.h"

#include <iterator>
#include <type_traits>

using Engine::MGameSystem;
using Engine::MPlayer;
using Item = MDebugData::Item;

namespace {

// Takes a pointer to member apart to get the class it belongs to, so that a row needs to name the
// member only once. For an inherited member named through the derived class this is the base that
// declares it, since that is the type the language gives such a pointer.
template <typename>
struct MemberOf;
template <typename R, typename T>
struct MemberOf<T R::*>
{
    using Record = R;
};
// The type that field(), nested(), element() and fixed() cast the void* record to. Nothing checks
// that the locator returned this type.
template <auto Member>
using RecordOf = typename MemberOf<decltype(Member)>::Record;

// A watched member of the record.
template <auto Member>
MEmulFieldRef field(void* record, Item)
{
    return MEmulFieldRef::of(static_cast<RecordOf<Member>*>(record)->*Member);
}

// A watched member of a member of the record.
template <auto Outer, auto Inner>
MEmulFieldRef nested(void* record, Item)
{
    // Both operators have the same precedence and group from the left, so this reads as
    // (record->*Outer).*Inner.
    return MEmulFieldRef::of(static_cast<RecordOf<Outer>*>(record)->*Outer.*Inner);
}

// Element sub-index 1 of a watched array.
template <auto Member>
MEmulFieldRef element(void* record, Item item)
{
    auto& array = static_cast<RecordOf<Member>*>(record)->*Member;
    const unsigned n = MDebugData::subIndex1Of(item);
    // The sub-index comes from the item and is checked against the array's real length. Beyond it
    // the empty reference makes bind() do nothing and an edit fail.
    return n < std::size(array) ? MEmulFieldRef::of(array[n]) : MEmulFieldRef{};
}

// Element N of a watched array, for rows that name the elements one by one.
template <auto Member, unsigned N>
MEmulFieldRef fixed(void* record, Item)
{
    auto& array = static_cast<RecordOf<Member>*>(record)->*Member;
    // N is part of the row, so a wrong one stops the build instead of being tested at run time.
    static_assert(N < std::extent<std::remove_reference_t<decltype(array)>>::value, "no such element");
    return MEmulFieldRef::of(array[N]);
}

// Short names that keep the tables readable. The types are those of the records, not
// MEmulFieldRef's kinds: the kind follows from the member's own type through of() and can differ
// from the row's type.
constexpr std::uint8_t Int8 = MDebugData::Int8Type;
constexpr std::uint8_t UInt8 = MDebugData::UInt8Type;
constexpr std::uint8_t Int32 = MDebugData::Int32Type;
constexpr std::uint8_t UInt32 = MDebugData::UInt32Type;
constexpr std::uint8_t Float = MDebugData::FloatType;
constexpr std::uint8_t Double = MDebugData::DoubleType;
constexpr std::uint8_t Bool = MDebugData::BoolType;
constexpr std::uint8_t String = MDebugData::StringType;
constexpr MEmulWrite No = MEmulWrite::Refused;
constexpr MEmulWrite Yes = MEmulWrite::Store;
constexpr MEmulWrite Widen = MEmulWrite::Widen;

// Players.

MEmulFieldRef playerName(void* record, Item)
{
    auto* player = static_cast<MPlayer*>(record);
    // The size passed is that of the whole buffer, while the row's length is NameSize - 1, which
    // leaves room for the terminator when bind() copies the name.
    return MEmulFieldRef::text(player->nameHead, player->name, MPlayer::NameSize);
}

// A side's power lives in the record that powerOwner names.
MEmulFieldRef playerPower(void* record, Item)
{
    // Several players can name the same value here, and an edit made through one of them then
    // shows for all of them. The pointer is followed without a test, so it has to be set for as
    // long as the player can be located.
    return MEmulFieldRef::of(*static_cast<MPlayer*>(record)->powerOwner);
}

// Watches the float copy and writes to the double vector the engine works with. An edit does not
// touch the copy: it shows the new value once MEmulDataModel::update() has copied the vector
// again.
template <MWatched<float> Engine::MPlayerMirrors::*Copy, Engine::MVector3D MPlayer::*Vector, double Engine::MVector3D::*Axis>
MEmulFieldRef playerMotion(void* record, Item)
{
    auto* player = static_cast<MPlayer*>(record);
    return MEmulFieldRef::of(player->mirrors.*Copy).widening(player->*Vector.*Axis);
}

using Mirrors = Engine::MPlayerMirrors;
using Vector = Engine::MVector3D;

// A row holds its name, the record's value type, the text length, the write rule and the function
// that finds the field. Its position is its field number, which items carry, so rows can only be
// added at the end without renumbering the others. Rows that read publishPlayer()'s mirrors are
// either refused or widen into the real value, because a number stored in a mirror would be
// overwritten at the next update.
const MEmulField c_player[] = {
    {"id", UInt32, 0, No, field<&MPlayer::id>},
    {"helper.id", Int32, 0, No, field<&MPlayer::helperId>},
    {"team", Int32, 0, No, field<&MPlayer::team>},
    {"parent", Int32, 0, No, field<&MPlayer::parentId>},
    {"root", UInt32, 0, No, nested<&MPlayer::mirrors, &Mirrors::rootId>},
    {"name", String, MPlayer::NameSize - 1, No, playerName},
    {"alive", Bool, 0, No, field<&MPlayer::alive>},
    {"visible", Bool, 0, Yes, field<&MPlayer::visible>},
    {"unhittable.time", Int32, 0, Yes, field<&MPlayer::unhittableTime>},
    {"life", Int32, 0, Yes, field<&MPlayer::life>},
    {"power", Int32, 0, Yes, playerPower},
    {"power.level", Int32, 0, Yes, field<&MPlayer::powerLevel>},
    {"facing", Int32, 0, Yes, field<&MPlayer::facing>},
    {"spr.priority", Int32, 0, Yes, field<&MPlayer::sprPriority>},
    {"hit.damage", Int32, 0, Yes, field<&MPlayer::hitDamage>},
    {"hit.fall.damage", Int32, 0, Yes, field<&MPlayer::hitFallDamage>},
    {"pal.no", Int32, 0, No, field<&MPlayer::palNo>},
    {"pos.x", Float, 0, Widen, playerMotion<&Mirrors::posX, &MPlayer::pos, &Vector::x>},
    {"pos.y", Float, 0, Widen, playerMotion<&Mirrors::posY, &MPlayer::pos, &Vector::y>},
    {"pos.freeze.time", Int32, 0, Yes, field<&MPlayer::posFreezeTime>},
    {"vel.x", Float, 0, Widen, playerMotion<&Mirrors::velX, &MPlayer::vel, &Vector::x>},
    {"vel.y", Float, 0, Widen, playerMotion<&Mirrors::velY, &MPlayer::vel, &Vector::y>},
    {"state.redirection", UInt32, 0, No, nested<&MPlayer::mirrors, &Mirrors::stateOwner>},
    {"state.no", Int32, 0, No, field<&MPlayer::stateNo>},
    {"prev.state.no", Int32, 0, No, field<&MPlayer::prevStateNo>},
    {"state.type", Int32, 0, Yes, field<&MPlayer::stateType>},
    {"move.type", Int32, 0, Yes, field<&MPlayer::moveType>},
    {"physics", Int32, 0, Yes, field<&MPlayer::physics>},
    {"state.time", Int32, 0, Yes, field<&MPlayer::stateTime>},
    {"ctrl", Bool, 0, Yes, field<&MPlayer::ctrl>},
    {"guarding", Bool, 0, Yes, field<&MPlayer::guarding>},
    {"hit.pause.time", Int32, 0, Yes, field<&MPlayer::hitPauseTime>},
    {"pause.move.time", Int32, 0, Yes, field<&MPlayer::pauseMoveTime>},
    {"super.pause.move.time", Int32, 0, Yes, field<&MPlayer::superPauseMoveTime>},
    {"attack.multiplier", Float, 0, Yes, field<&MPlayer::attackMultiplier>},
    {"defence.multiplier", Float, 0, Yes, field<&MPlayer::defenceMultiplier>},
    {"constrain.on.screen", Bool, 0, Yes, field<&MPlayer::constrainOnScreen>},
    {"camera.follow.x", Bool, 0, Yes, field<&MPlayer::cameraFollowX>},
    {"camera.follow.y", Bool, 0, Yes, field<&MPlayer::cameraFollowY>},
    {"push.checking", Bool, 0, Yes, field<&MPlayer::pushChecking>},
    {"edge.front", Int32, 0, Yes, field<&MPlayer::edgeFront>},
    {"edge.back", Int32, 0, Yes, field<&MPlayer::edgeBack>},
    {"player.front", Int32, 0, Yes, field<&MPlayer::playerFront>},
    {"player.back", Int32, 0, Yes, field<&MPlayer::playerBack>},
    {"contact", Int32, 0, No, nested<&MPlayer::mirrors, &Mirrors::moveContact>},
    {"hit", Int32, 0, No, nested<&MPlayer::mirrors, &Mirrors::moveHit>},
    {"guarded", Int32, 0, No, nested<&MPlayer::mirrors, &Mirrors::moveGuarded>},
    {"reversed", Int32, 0, No, nested<&MPlayer::mirrors, &Mirrors::moveReversed>},
    {"hit.by", UInt32, 0, No, nested<&MPlayer::mirrors, &Mirrors::hitBy>},
    {"var", Int32, 0, Yes, element<&MPlayer::var>},
    {"fvar", Float, 0, Yes, element<&MPlayer::fvar>},
    {"sys.var", Int32, 0, Yes, element<&MPlayer::sysVar>},
    {"sys.fvar", Float, 0, Yes, element<&MPlayer::sysFVar>},
};

// The element is chosen by the enumerator, so the order of the rows does not have to match the
// engine's array. It still sets the field numbers.
const MEmulField c_playerAssert[] = {
    {"NoStandGuard", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoStandGuard>},
    {"NoCrouchGuard", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoCrouchGuard>},
    {"NoAirGuard", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoAirGuard>},
    {"NoAutoTurn", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoAutoTurn>},
    {"NoShadow", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoShadow>},
    {"NoJuggleCheck", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoJuggleCheck>},
    {"NoWalk", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::NoWalk>},
    {"Unguardable", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::Unguardable>},
    {"Invisible", Bool, 0, Yes, fixed<&MPlayer::assertSpecial, MPlayer::Invisible>},
};

using Engine::MPlayerBind;
// Serves the binds of players and of explods alike, so both locators have to return an
// MPlayerBind.
const MEmulField c_bind[] = {
    {"player", Int32, 0, No, field<&MPlayerBind::playerId>},
    {"time", Int32, 0, Yes, field<&MPlayerBind::time>},
    {"pos.x", Float, 0, Yes, field<&MPlayerBind::posX>},
    {"pos.y", Float, 0, Yes, field<&MPlayerBind::posY>},
    {"facing", Int32, 0, Yes, field<&MPlayerBind::facing>},
};

using Engine::MHitOverride;
// The row does not know which override it shows: the hitOverride() locator has already picked one
// by sub-index 1.
const MEmulField c_hitOverride[] = {
    {"active", Bool, 0, Yes, field<&MHitOverride::active>},
    {"attr", Int32, 0, No, field<&MHitOverride::attr>},
    {"state.no", Int32, 0, No, field<&MHitOverride::stateNo>},
    {"time", Int32, 0, Yes, field<&MHitOverride::time>},
    {"force.air", Bool, 0, Yes, field<&MHitOverride::forceAir>},
};

using Engine::MPalFXInfo;
// Shared by all categories that show a palette effect: those of players, explods, projectiles,
// after-image frames and the background and fight groups. A row added or moved here changes the
// field numbers of each of them.
const MEmulField c_palFX[] = {
    {"color", Int32, 0, Yes, field<&MPalFXInfo::color>},
    {"add.r", Int32, 0, Yes, field<&MPalFXInfo::addR>},
    {"add.g", Int32, 0, Yes, field<&MPalFXInfo::addG>},
    {"add.b", Int32, 0, Yes, field<&MPalFXInfo::addB>},
    {"mul.r", Int32, 0, Yes, field<&MPalFXInfo::mulR>},
    {"mul.g", Int32, 0, Yes, field<&MPalFXInfo::mulG>},
    {"mul.b", Int32, 0, Yes, field<&MPalFXInfo::mulB>},
    {"invert.all", Bool, 0, Yes, field<&MPalFXInfo::invertAll>},
};

using Engine::MDebugPaletteRemapInfo;
// One entry of a remap table. The locators pick the entry by sub-index 2, for players, explods and
// projectiles alike.
const MEmulField c_remap[] = {
    {"source.group", Int32, 0, Yes, field<&MDebugPaletteRemapInfo::sourceGroup>},
    {"source.index", Int32, 0, Yes, field<&MDebugPaletteRemapInfo::sourceNumber>},
    {"dest.group", Int32, 0, Yes, field<&MDebugPaletteRemapInfo::destinationGroup>},
    {"dest.index", Int32, 0, Yes, field<&MDebugPaletteRemapInfo::destinationNumber>},
};

using Engine::MAnimationState;
// The categories that use this table are marked read-only as a whole. An edit is therefore
// accepted without effect before the rows' own Refused rule is looked at.
const MEmulField c_animation[] = {
    {"action.no", Int32, 0, No, field<&MAnimationState::actionNo>},
    {"spr.group", Int32, 0, No, field<&MAnimationState::sprGroup>},
    {"spr.index", Int32, 0, No, field<&MAnimationState::sprIndex>},
    {"elem.no", Int32, 0, No, field<&MAnimationState::elemNo>},
    {"elem.count", Int32, 0, No, field<&MAnimationState::elemCount>},
    {"time", Int32, 0, No, field<&MAnimationState::time>},
    {"duration", Int32, 0, No, field<&MAnimationState::duration>},
};

using Engine::MAfterImage;
// Used for the trails of players and of projectiles. The channel rows name elements 0, 1 and 2 of
// their arrays one by one, so an item needs no sub-index for them. pal.invertall uses Flag, which
// keeps bit 0 of the typed value and drops the rest.
const MEmulField c_afterImage[] = {
    {"time", Int32, 0, No, field<&MAfterImage::time>},
    {"max.time", Int32, 0, No, field<&MAfterImage::maxTime>},
    {"length", Int32, 0, No, field<&MAfterImage::length>},
    {"time.gap", Int32, 0, No, field<&MAfterImage::timeGap>},
    {"frame.gap", Int32, 0, No, field<&MAfterImage::frameGap>},
    {"pal.color", Int32, 0, Yes, field<&MAfterImage::palColor>},
    {"pal.invertall", Bool, 0, MEmulWrite::Flag, field<&MAfterImage::palInvertAll>},
    {"pal.bright.r", Int32, 0, Yes, fixed<&MAfterImage::palBright, 0>},
    {"pal.nright.g", Int32, 0, Yes, fixed<&MAfterImage::palBright, 1>},
    {"pal.bright.b", Int32, 0, Yes, fixed<&MAfterImage::palBright, 2>},
    {"pal.contrast.r", Int32, 0, Yes, fixed<&MAfterImage::palContrast, 0>},
    {"pal.contrast.g", Int32, 0, Yes, fixed<&MAfterImage::palContrast, 1>},
    {"pal.contrast.b", Int32, 0, Yes, fixed<&MAfterImage::palContrast, 2>},
    {"pal.pos.bright.r", Int32, 0, Yes, fixed<&MAfterImage::palPostBright, 0>},
    {"pal.pos.bright.g", Int32, 0, Yes, fixed<&MAfterImage::palPostBright, 1>},
    {"pal.pos.bright.b", Int32, 0, Yes, fixed<&MAfterImage::palPostBright, 2>},
    {"pal.add.r", Int32, 0, Yes, fixed<&MAfterImage::palAdd, 0>},
    {"pal.add.g", Int32, 0, Yes, fixed<&MAfterImage::palAdd, 1>},
    {"pal.add.b", Int32, 0, Yes, fixed<&MAfterImage::palAdd, 2>},
    {"pal.mul.r", Float, 0, Yes, fixed<&MAfterImage::palMul, 0>},
    {"pal.mul.g", Float, 0, Yes, fixed<&MAfterImage::palMul, 1>},
    {"pal.mul.b", Float, 0, Yes, fixed<&MAfterImage::palMul, 2>},
    {"trans", Int32, 0, Yes, field<&MAfterImage::trans>},
    {"trans.source", Int32, 0, Yes, field<&MAfterImage::transSource>},
    {"trans.dest", Int32, 0, Yes, field<&MAfterImage::transDest>},
};

using Engine::MAfterImageFrame;
// One stored frame of a trail, picked by sub-index 2. Its palette effect has a category of its
// own, because it lives in a separate record inside the frame.
const MEmulField c_afterImageFrame[] = {
    {"spr.group", Int32, 0, No, field<&MAfterImageFrame::sprGroup>},
    {"spr.index", Int32, 0, No, field<&MAfterImageFrame::sprImage>},
    {"spr.priority", Int32, 0, Yes, field<&MAfterImageFrame::sprPriority>},
};

using Engine::MTarget;
// The hit counter is the id of the hit definition that hit the target last.
const MEmulField c_target[] = {
    {"player", Int32, 0, No, field<&MTarget::playerId>},
    {"air.juggle", Int32, 0, Yes, field<&MTarget::juggle>},
    {"hit.counter", Int32, 0, Yes, field<&MTarget::hitId>},
    {"bind.pos.x", Float, 0, Yes, field<&MTarget::bindPosX>},
    {"bind.pos.y", Float, 0, Yes, field<&MTarget::bindPosY>},
    {"bind.time", Int32, 0, Yes, field<&MTarget::bindTime>},
};

// A command row carries the command's index in the player's table (sub-index 1).
const Engine::MCommands* commandTable(const MPlayer& player, unsigned index)
{
    const Engine::MCommands* commands = player.commands;
    // One test covers a player without commands and an index past the end, so the two callers
    // below can index the table's arrays once they have checked that the array exists.
    return commands && index < commands->count ? commands : nullptr;
}

MEmulFieldRef commandName(void* record, Item item)
{
    const unsigned index = MDebugData::subIndex1Of(item);
    const Engine::MCommands* commands = commandTable(*static_cast<MPlayer*>(record), index);
    // The names are an array of their own and can be missing while the table exists.
    return commands && commands->names ? MEmulFieldRef::of(commands->names[index]) : MEmulFieldRef{};
}

// The buffer byte belongs to the command's number, not to its place in the table.
MEmulFieldRef commandBuffer(void* record, Item item)
{
    auto* player = static_cast<MPlayer*>(record);
    const unsigned index = MDebugData::subIndex1Of(item);
    const Engine::MCommands* commands = commandTable(*player, index);
    if (!commands || !commands->commands)
        return {};
    const std::int32_t label = commands->commands[index].label;
    // If entry 5 has label 2, the row binds commandActive[2]. Entries with equal labels share that
    // byte, so an edit through one shows in the others. A label outside the array gives an empty
    // reference.
    return label >= 0 && label < MPlayer::CommandCount ? MEmulFieldRef::of(player->commandActive[label])
                                                       : MEmulFieldRef{};
}

// Both rows take the player as their record and find the command themselves through sub-index 1.
// The buffer row has to stay at position 1, because the category sends all writes to that row
// number.
const MEmulField c_command[] = {
    {"name", String, 255, No, commandName},
    {"cmd.buffer.time", UInt8, 0, Yes, commandBuffer},
};

using Engine::MExplod;

// The float copy the pool refreshes each tick, over the double that writes widen into.
template <MWatched<float> (Engine::MExplodFields::*Copies)[2], double (Engine::MExplodFields::*Values)[3], unsigned Axis>
MEmulFieldRef explodMotion(void* record, Item)
{
    // There are two copies but three values, so Axis may only be 0 or 1 and the third value has no
    // row. Writing goes to the double; the copy follows at the pool's next refresh.
    auto* explod = static_cast<MExplod*>(record);
    return MEmulFieldRef::of((explod->*Copies)[Axis]).widening((explod->*Values)[Axis]);
}

template <unsigned Axis>
MEmulFieldRef explodScale(void* record, Item)
{
    auto* explod = static_cast<MExplod*>(record);
    // Same pairing as explodMotion(): the mirror is watched and the double behind it takes the
    // edit.
    return MEmulFieldRef::of(explod->scaleMirror[Axis]).widening(explod->scale[Axis]);
}

using Engine::MExplodFields;
// The locator returns an MExplod, while most rows cast the void* to MExplodFields, the base that
// declares these members. That works only as long as this base lies at the very start of MExplod.
// explodMotion() and explodScale() cast to MExplod itself.
const MEmulField c_explod[] = {
    {"type", Int32, 0, No, field<&MExplodFields::type>},
    {"player", Int32, 0, No, field<&MExplodFields::player>},
    {"id", Int32, 0, No, field<&MExplodFields::id>},
    {"start.pos.x", Float, 0, Yes, fixed<&MExplodFields::startPos, 0>},
    {"start.pos.y", Float, 0, Yes, fixed<&MExplodFields::startPos, 1>},
    {"pos.type", Int32, 0, No, field<&MExplodFields::posType>},
    {"pos.x", Float, 0, Widen, explodMotion<&MExplodFields::posMirror, &MExplodFields::pos, 0>},
    {"pos.y", Float, 0, Widen, explodMotion<&MExplodFields::posMirror, &MExplodFields::pos, 1>},
    // A byte in the engine: the row shows 0 to 255.
    {"space", Int32, 0, No, field<&MExplodFields::space>},
    {"vel.x", Float, 0, Widen, explodMotion<&MExplodFields::velMirror, &MExplodFields::vel, 0>},
    {"vel.y", Float, 0, Widen, explodMotion<&MExplodFields::velMirror, &MExplodFields::vel, 1>},
    {"accel.x", Float, 0, Widen, explodMotion<&MExplodFields::accelMirror, &MExplodFields::accel, 0>},
    {"accel.y", Float, 0, Widen, explodMotion<&MExplodFields::accelMirror, &MExplodFields::accel, 1>},
    {"pause.move.time", Int32, 0, Yes, field<&MExplodFields::pauseMoveTime>},
    {"super.move.time", Int32, 0, Yes, field<&MExplodFields::superMoveTime>},
    {"time", Int32, 0, Yes, field<&MExplodFields::time>},
    {"remove.time", Int32, 0, Yes, field<&MExplodFields::removeTime>},
    {"scale.x", Float, 0, Widen, explodScale<0>},
    {"scale.y", Float, 0, Widen, explodScale<1>},
    // A double in the engine, shown and edited as a double.
    {"angle", Double, 0, Yes, field<&MExplodFields::angle>},
    {"layer", Int32, 0, Yes, field<&MExplodFields::layer>},
    {"flip", Int32, 0, Yes, field<&MExplodFields::flip>},
    {"remove.on.get.hit", Bool, 0, Yes, field<&MExplodFields::removeOnGetHit>},
    {"ignore.hit.pause", Bool, 0, Yes, field<&MExplodFields::ignoreHitPause>},
    {"trans", Int32, 0, Yes, field<&MExplodFields::trans>},
    {"trans.source", Int32, 0, Yes, field<&MExplodFields::transSource>},
    {"trans.dest", Int32, 0, Yes, field<&MExplodFields::transDest>},
};

// Uses the explod as its record, since the four edges are elements of one array in it. This is the
// category that accepts edits past its last row: a write to field 4 or higher counts as done and
// changes nothing.
const MEmulField c_window[] = {
    {"left", Int32, 0, Yes, fixed<&MExplodFields::window, 0>},
    {"top", Int32, 0, Yes, fixed<&MExplodFields::window, 1>},
    {"right", Int32, 0, Yes, fixed<&MExplodFields::window, 2>},
    {"bottom", Int32, 0, Yes, fixed<&MExplodFields::window, 3>},
};

using Engine::MBG;
using Engine::MBGCtrl;
using Engine::MBGDef;

// Belongs to the background definition as a whole; single elements and controllers have tables of
// their own.
const MEmulField c_backgrounds[] = {
    {"time", Int32, 0, Yes, field<&MBGDef::time>},
    {"clear.color.r", Int32, 0, Yes, fixed<&MBGDef::clearColor, 0>},
    {"clear.color.g", Int32, 0, Yes, fixed<&MBGDef::clearColor, 1>},
    {"clear.color.b", Int32, 0, Yes, fixed<&MBGDef::clearColor, 2>},
};

// The watched velocity is the defined one plus the offset; an edit sets the offset.
template <MWatched<float> MBG::*Total, float Engine::MPointF::*Axis>
MEmulFieldRef elementVelocity(void* record, Item)
{
    auto* element = static_cast<MBG*>(record);
    // With a defined velocity of 2, typing 5 stores 5 - 2 = 3 as the offset and leaves the defined
    // velocity alone. The watched total is not changed by the edit itself.
    return MEmulFieldRef::of(element->*Total).offsetting(element->ctrlVelocity.*Axis, element->velocity.*Axis);
}

// The name of an element or a controller, which never changes once read.
template <typename Record>
MEmulFieldRef sectionName(void* record, Item)
{
    auto* named = static_cast<Record*>(record);
    // The added 1 counts the terminator: a name of 4 characters has 5 readable bytes. The
    // reference points into the string's own storage, so it would dangle if the string were
    // changed between making it and using it.
    return MEmulFieldRef::text(named->nameHead, named->name.data(), unsigned(named->name.size() + 1));
}

// The element keeps its sine clock watched, not its period.
const MEmulField c_backgroundElement[] = {
    {"type", Int32, 0, No, field<&MBG::type>},
    {"id", Int32, 0, Yes, field<&MBG::id>},
    {"enabled", Bool, 0, Yes, field<&MBG::enabled>},
    {"visible", Bool, 0, Yes, field<&MBG::visible>},
    {"position.x", Float, 0, Yes, field<&MBG::positionX>},
    {"position.y", Float, 0, Yes, field<&MBG::positionY>},
    {"velocity.x", Float, 0, MEmulWrite::Offset, elementVelocity<&MBG::totalVelocityX, &Engine::MPointF::x>},
    {"velocity.y", Float, 0, MEmulWrite::Offset, elementVelocity<&MBG::totalVelocityY, &Engine::MPointF::y>},
    {"sin.period.x", Float, 0, Yes, field<&MBG::sinTimeX>},
    {"sin.period.y", Float, 0, Yes, field<&MBG::sinTimeY>},
    {"name", String, 255, No, sectionName<MBG>},
};

// The ids of the elements a controller acts on are not here but in the next table, since they are
// an array and need a sub-index.
const MEmulField c_backgroundController[] = {
    {"type", Int32, 0, No, field<&MBGCtrl::type>},
    {"start.time", Int32, 0, Yes, field<&MBGCtrl::startTime>},
    {"end.time", Int32, 0, Yes, field<&MBGCtrl::endTime>},
    {"loop.time", Int32, 0, Yes, field<&MBGCtrl::loopTime>},
    {"time", Int32, 0, Yes, field<&MBGCtrl::time>},
    {"name", String, 255, No, sectionName<MBGCtrl>},
};

// A list with a single row. Its category forces row 0 for binding and writing, so the field number
// in the item is ignored and sub-index 1 alone picks the id.
const MEmulField c_backgroundControllerIds[] = {
    {"ids", Int32, 0, Yes, element<&MBGCtrl::ctrlIds>},
};

// Unlike the player's flags these are named by plain number, so a row's position and its element
// in the engine's array are the same, 0 to 10. Moving a row without its number would break that
// pairing.
const MEmulField c_globalAssert[] = {
    {"Intro", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 0>},
    {"RoundNotOver", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 1>},
    {"NoKO", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 2>},
    {"NoKOSnd", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 3>},
    {"NoKOSlow", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 4>},
    {"NoMusic", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 5>},
    {"GlobalNoShadow", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 6>},
    {"TimerFreeze", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 7>},
    {"NoBarDisplay", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 8>},
    {"NoBG", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 9>},
    {"NoFG", Bool, 0, Yes, fixed<&MGameSystem::assertSpecial, 10>},
};

using Engine::MPauseRecord;
// Describes one pause record; the pauseRecord() locator picks which one by the object index.
const MEmulField c_pause[] = {
    {"darken", Bool, 0, Yes, field<&MPauseRecord::darken>},
    {"pause.bg", Bool, 0, Yes, field<&MPauseRecord::pauseBG>},
    {"time", Int32, 0, Yes, field<&MPauseRecord::time>},
    {"end.cmd.buffer.time", Int32, 0, Yes, field<&MPauseRecord::endCmdBufferTime>},
};

using Engine::MRoundInfo;

// The match's rows live in its round records; the round state is the game block's own.
template <MEmulFieldRef (*Ref)(void*, Item)>
MEmulFieldRef roundField(void* record, Item item)
{
    // Wraps an ordinary ref function and hands it the round records instead of the game block.
    // There is no test for null here, because the match() locator lets no row run while roundInfo
    // is missing.
    return Ref(static_cast<MGameSystem*>(record)->roundInfo, item);
}

// The rows share the game block as their record, which lets round.state read the block directly
// while the others step on to the round records through roundField().
const MEmulField c_match[] = {
    {"round.no", Int32, 0, Yes, roundField<field<&MRoundInfo::roundNo>>},
    {"round.state", Int32, 0, No, field<&MGameSystem::roundState>},
    {"round.time", Int32, 0, Yes, roundField<field<&MRoundInfo::roundTime>>},
    {"team1.wins", Int32, 0, No, roundField<fixed<&MRoundInfo::wins, 0>>},
    {"team2.wins", Int32, 0, No, roundField<fixed<&MRoundInfo::wins, 1>>},
    {"draws", Int32, 0, No, roundField<field<&MRoundInfo::draws>>},
};

using Engine::MDebuggerView;

MEmulFieldRef stateName(void* record, Item)
{
    MDebuggerView& view = static_cast<MGameSystem*>(record)->debuggerView;
    // The buffer that MEmulDataModel::update() fills through showStateName(), so binding shows the
    // name set at the last update.
    return MEmulFieldRef::text(view.stateNameHead, view.stateName, MDebuggerView::StateNameSize);
}

// Fixes the path from the game block to its debugger view, so that the rows name only the member.
// The view's values are derived anew at each update, which is why the rows are refused for
// writing.
template <MWatched<std::int32_t> MDebuggerView::*Member>
MEmulFieldRef viewField(void* record, Item)
{
    return MEmulFieldRef::of(static_cast<MGameSystem*>(record)->debuggerView.*Member);
}

// Entry n (the object index) of the trigger lines of the controller being executed.
template <auto Member>
MEmulFieldRef triggerLine(void* record, Item item)
{
    Engine::MDebugStateMachine::Entry* entry =
        static_cast<MGameSystem*>(record)->stateMachineView.entry(int(MDebugData::indexOf(item)));
    // The object index counts trigger lines here, not players. entry() returns null for an index
    // it has no entry for, and the row then stays unbound.
    return entry ? MEmulFieldRef::of(entry->*Member) : MEmulFieldRef{};
}

// Fields 0 to 6 are the debugger's view of the step, 7 and 8 a trigger line's entry.
const MEmulField c_stateMachine[] = {
    {"execution.state", Int32, 0, No, viewField<&MDebuggerView::executionState>},
    {"player", Int32, 0, No, viewField<&MDebuggerView::player>},
    {"statedef.no", Int32, 0, No, viewField<&MDebuggerView::statedefNo>},
    {"state.controller", Int32, 0, No, viewField<&MDebuggerView::controllerKind>},
    {"state.name", String, MDebuggerView::StateNameSize - 1, No, stateName},
    {"current.trigger", Int32, 0, No, viewField<&MDebuggerView::currentTrigger>},
    {"current.trigger.line", Int32, 0, No, viewField<&MDebuggerView::currentTriggerLine>},
    {"result", Bool, 0, No, triggerLine<&Engine::MDebugStateMachine::Entry::result>},
    {"key", Int32, 0, No, triggerLine<&Engine::MDebugStateMachine::Entry::key>},
};

using Engine::MDebugEnvShake;
// The shake's elapsed ticks are its time, its length the maximum.
const MEmulField c_envShake[] = {
    {"time", Int32, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::elapsed>},
    {"max.time", Int32, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::time>},
    {"dir", Int32, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::dir>},
    {"freq", Float, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::freq>},
    {"ampl", Float, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::ampl>},
    {"phase", Float, 0, Yes, nested<&MGameSystem::envShake, &MDebugEnvShake::phase>},
};

using Engine::MCamera;

// The zoom level is the debugger's own: the camera's scale times its zoom factor, which an
// edit sets by dividing by the scale.
MEmulFieldRef zoomLevel(void* record, Item)
{
    auto* block = static_cast<MGameSystem*>(record);
    MCamera* camera = block->camera;
    // The watched value and the written one differ: update() publishes zoom * appliedZoom, and an
    // edit changes appliedZoom alone. With a zoom of 2, typing 1.5 stores 0.75. With a zoom of 0
    // the write is refused.
    return camera ? MEmulFieldRef::of(block->debuggerView.zoomLevel).dividing(camera->appliedZoom, camera->zoom)
                  : MEmulFieldRef{};
}

template <auto Member>
MEmulFieldRef cameraField(void* record, Item item)
{
    MCamera* camera = static_cast<MGameSystem*>(record)->camera;
    // The stage rows get the game block from their locator, because zoomLevel() needs the debugger
    // view as well as the camera. This step therefore fetches the camera, and tests it, for each
    // of the other rows.
    return camera ? field<Member>(camera, item) : MEmulFieldRef{};
}

// The z offset is the ground line the camera keeps.
const MEmulField c_stage[] = {
    {"z.offset", Int32, 0, Yes, cameraField<&MCamera::groundY>},
    {"camera.x", Float, 0, Yes, cameraField<&MCamera::cameraX>},
    {"camera.y", Float, 0, Yes, cameraField<&MCamera::cameraY>},
    {"zoom.level", Float, 0, MEmulWrite::Divide, zoomLevel},
};

// Projectiles come with the projectile pools.
using Engine::MProjectile;

// The float copy the projectile refreshes each tick, over the double that writes widen into.
template <MWatched<float> (MProjectile::*Copies)[2], auto Values, unsigned Axis>
MEmulFieldRef projectileMotion(void* record, Item)
{
    auto* projectile = static_cast<MProjectile*>(record);
    // Values is declared auto, so the arrays of doubles may be of different lengths. Axis has to
    // be valid for both the copies and the values.
    return MEmulFieldRef::of((projectile->*Copies)[Axis]).widening((projectile->*Values)[Axis]);
}

// The projectile is picked by two indexes, the owner's slot as object index and the projectile's
// place in that owner's pool as sub-index 1. Positions, velocities, accelerations and scales are
// edited through the doubles behind their copies.
const MEmulField c_projectile[] = {
    {"id", Int32, 0, No, field<&MProjectile::id>},
    {"priority", Int32, 0, Yes, field<&MProjectile::priority>},
    {"num.hits", Int32, 0, Yes, field<&MProjectile::numHits>},
    {"time", Int32, 0, Yes, field<&MProjectile::time>},
    {"hit.pause.time", Int32, 0, Yes, field<&MProjectile::hitPauseTime>},
    {"pause.move.time", Int32, 0, Yes, field<&MProjectile::pauseMoveTime>},
    {"super.move.time", Int32, 0, Yes, field<&MProjectile::superMoveTime>},
    {"facing", Int32, 0, Yes, field<&MProjectile::facing>},
    {"spr.priority", Int32, 0, Yes, field<&MProjectile::sprPriority>},
    {"pos.x", Float, 0, Widen, projectileMotion<&MProjectile::posMirror, &MProjectile::pos, 0>},
    {"pos.y", Float, 0, Widen, projectileMotion<&MProjectile::posMirror, &MProjectile::pos, 1>},
    {"vel.x", Float, 0, Widen, projectileMotion<&MProjectile::velMirror, &MProjectile::vel, 0>},
    {"vel.y", Float, 0, Widen, projectileMotion<&MProjectile::velMirror, &MProjectile::vel, 1>},
    {"accel.x", Float, 0, Widen, projectileMotion<&MProjectile::accelMirror, &MProjectile::accel, 0>},
    {"accel.y", Float, 0, Widen, projectileMotion<&MProjectile::accelMirror, &MProjectile::accel, 1>},
    {"scale.x", Float, 0, Widen, projectileMotion<&MProjectile::scaleMirror, &MProjectile::scale, 0>},
    {"scale.y", Float, 0, Widen, projectileMotion<&MProjectile::scaleMirror, &MProjectile::scale, 1>},
};

// Locators: the record an item's indexes pick.

MPlayer* playerOf(MGameSystem& block, Item item)
{
    // The object index is the player's slot in the list. Categories that belong to a player start
    // here, so a missing list or an empty slot ends in null for all of them.
    return block.playerList ? block.playerList->at(int(MDebugData::indexOf(item))) : nullptr;
}

// Adapts playerOf() to the signature a category's locator must have. The tables store void*, while
// the other locators here need the typed pointer.
void* player(MGameSystem& block, Item item)
{
    return playerOf(block, item);
}

void* playerBind(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    return p ? &p->bind : nullptr;
}

void* hitOverride(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    const unsigned slot = MDebugData::subIndex1Of(item);
    // The slot comes from the item and is compared as unsigned, so one test against
    // HitOverrideCount is enough.
    return p && slot < unsigned(MPlayer::HitOverrideCount) ? &p->hitOverride[slot] : nullptr;
}

void* playerPalFX(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    // palFX is itself a pointer and can be null; the rows are then unbound although the player
    // exists.
    return p ? p->palFX : nullptr;
}

void* playerRemap(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    const unsigned entry = MDebugData::subIndex2Of(item);
    // The entry is checked against the table's fixed capacity, not against the number of entries
    // in use, so an unused entry can be bound too.
    return p && p->remapTable && entry < unsigned(Engine::MPaletteRemapTable::Capacity)
               ? &p->remapTable->m_entries[entry]
               : nullptr;
}

void* playerAnimation(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    // Hands out a bare pointer without taking ownership. A reference made from it is good only
    // while the player keeps this animation state.
    return p ? p->animState.get() : nullptr;
}

void* target(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    // Sub-index 1 is the target's place in this player's list, not the slot of the player that was
    // hit; that one is named by the target's player row.
    return p && p->targets ? p->targets->itemAt(int(MDebugData::subIndex1Of(item))) : nullptr;
}

void* backgroundPalFX(MGameSystem& block, Item)
{
    // Part of the game block itself, so it exists as long as the block does and needs neither a
    // test nor an index.
    return &block.bgGroupPalFX;
}

void* fightPalFX(MGameSystem& block, Item)
{
    return &block.fightGroupPalFX;
}

void* backgrounds(MGameSystem& block, Item)
{
    // The definition the debugger has been given, or null while there is none. The element and
    // controller locators below start from the same pointer.
    return block.debugBG.def;
}

void* backgroundElement(MGameSystem& block, Item item)
{
    MBGDef* def = block.debugBG.def;
    return def && def->elements ? def->elements->itemAt(int(MDebugData::indexOf(item))) : nullptr;
}

void* backgroundController(MGameSystem& block, Item item)
{
    MBGDef* def = block.debugBG.def;
    const unsigned index = MDebugData::indexOf(item);
    // The controllers are held by value in an array, hence the address and the test against
    // count(): an index equal to the count already gives null. The elements come from a list of
    // pointers instead.
    return def && index < def->controllers.count() ? &def->controllers[index] : nullptr;
}

void* gameBlock(MGameSystem& block, Item)
{
    return &block;
}

// Common start of the explod categories. The object index is a slot of the pool, and slot()
// decides whether it yields an explod.
MExplod* explodOf(MGameSystem& block, Item item)
{
    return block.explods ? block.explods->slot(int(MDebugData::indexOf(item))) : nullptr;
}

void* explod(MGameSystem& block, Item item)
{
    // Turns into void* as an MExplod pointer, the address that the casts in c_explod and c_window
    // rely on.
    return explodOf(block, item);
}

void* explodBind(MGameSystem& block, Item item)
{
    MExplod* e = explodOf(block, item);
    return e ? &e->bind : nullptr;
}

void* explodRemap(MGameSystem& block, Item item)
{
    MExplod* e = explodOf(block, item);
    const unsigned entry = MDebugData::subIndex2Of(item);
    // Follows the rule of playerRemap(): the table must exist, and sub-index 2 must lie below its
    // capacity.
    return e && e->paletteRemap && entry < unsigned(Engine::MPaletteRemapTable::Capacity)
               ? &e->paletteRemap->m_entries[entry]
               : nullptr;
}

void* explodAnimation(MGameSystem& block, Item item)
{
    MExplod* e = explodOf(block, item);
    return e ? e->animation : nullptr;
}

void* explodPalFX(MGameSystem& block, Item item)
{
    MExplod* e = explodOf(block, item);
    // Shows the explod's own effect in every case, unlike projectilePalFX(), which prefers a
    // shared one.
    return e ? &e->ownPalFX : nullptr;
}

MProjectile* projectileOf(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    // Both steps can fail on their own: the owner may be gone, or it may have no projectile pool.
    return p && p->projectiles ? p->projectiles->itemAt(int(MDebugData::subIndex1Of(item))) : nullptr;
}

void* projectile(MGameSystem& block, Item item)
{
    return projectileOf(block, item);
}

// The owner's effect when the projectile uses it, else its own.
void* projectilePalFX(MGameSystem& block, Item item)
{
    MProjectile* p = projectileOf(block, item);
    // An effect shared with the owner is edited in place, so a change made through the projectile
    // also shows in the owner's rows.
    return p ? (p->palFX ? p->palFX : &p->ownPalFX) : nullptr;
}

void* projectileAnimation(MGameSystem& block, Item item)
{
    MProjectile* p = projectileOf(block, item);
    // The animation is a member of the projectile, so its address exists whenever the projectile
    // does. For explods it is a pointer that can be null.
    return p ? &p->animation : nullptr;
}

void* projectileRemap(MGameSystem& block, Item item)
{
    MProjectile* p = projectileOf(block, item);
    const unsigned entry = MDebugData::subIndex2Of(item);
    // Sub-index 1 has already picked the projectile in projectileOf(), which leaves sub-index 2
    // for the remap entry.
    return p && p->paletteRemap && entry < unsigned(Engine::MPaletteRemapTable::Capacity)
               ? &p->paletteRemap->m_entries[entry]
               : nullptr;
}

// Ring item sub-index 2 of an after-image.
MAfterImageFrame* ringItem(MAfterImage* trail, Item item)
{
    const unsigned index = MDebugData::subIndex2Of(item);
    // The index is a place in the storage, bounded by the capacity. It is not checked against the
    // trail's current length, so a place that is not in use can be bound as well.
    return trail && trail->frames && index < trail->capacity ? &trail->frames[index] : nullptr;
}

MAfterImage* playerTrail(MGameSystem& block, Item item)
{
    MPlayer* p = playerOf(block, item);
    // The cast takes the plain pointer out of the member that holds it. It is null when the player
    // has no trail.
    return p ? static_cast<MAfterImage*>(p->afterImage) : nullptr;
}

MAfterImage* projectileTrail(MGameSystem& block, Item item)
{
    MProjectile* p = projectileOf(block, item);
    return p ? static_cast<MAfterImage*>(p->afterImage) : nullptr;
}

// The Trail argument names whose after-image is meant, which lets one set of locators serve
// players and projectiles.
template <MAfterImage* (*Trail)(MGameSystem&, Item)>
void* afterImage(MGameSystem& block, Item item)
{
    return Trail(block, item);
}

template <MAfterImage* (*Trail)(MGameSystem&, Item)>
void* afterImageFrame(MGameSystem& block, Item item)
{
    // The item is used twice: Trail reads the owner's indexes, up to sub-index 1 for a projectile,
    // and ringItem() reads sub-index 2. The two do not collide.
    return ringItem(Trail(block, item), item);
}

template <MAfterImage* (*Trail)(MGameSystem&, Item)>
void* afterImageFramePalFX(MGameSystem& block, Item item)
{
    MAfterImageFrame* frame = ringItem(Trail(block, item), item);
    // The effect is embedded in the frame, so it can be reached exactly when the frame can.
    return frame ? &frame->palFX : nullptr;
}

// The match's rows exist while its round records do.
void* match(MGameSystem& block, Item)
{
    return block.roundInfo ? &block : nullptr;
}

void* pauseRecord(MGameSystem& block, Item item)
{
    const unsigned index = MDebugData::indexOf(item);
    // The records are a fixed array in the game block; an index past its end gives null.
    return index < std::size(block.pauseRecords) ? &block.pauseRecords[index] : nullptr;
}

// Builds a category entry and takes the row count from the array's type, so the count cannot drift
// from the table. A bindRow or writeRow of -1 keeps the field number in the item; 0 or more
// replaces it with that row. The last two flags are read by MEmulDataModel::changeDataValue().
template <std::size_t N>
constexpr MEmulFields::Category table(const MEmulField (&rows)[N], void* (*locate)(MGameSystem&, Item),
                                      int bindRow = -1, int writeRow = -1, bool acceptsBeyond = false,
                                      bool readOnly = false)
{
    return {rows, unsigned(N), locate, bindRow, writeRow, acceptsBeyond, readOnly};
}

// Indexed by category number; the locators of records this build does not keep are null.
const MEmulFields::Category c_categories[] = {
    {},
    table(c_player, player),
    table(c_playerAssert, player),
    table(c_bind, playerBind),
    table(c_hitOverride, hitOverride),
    table(c_palFX, playerPalFX),
    table(c_remap, playerRemap),
    table(c_animation, playerAnimation, -1, -1, false, true),
    table(c_afterImage, afterImage<playerTrail>),
    table(c_afterImageFrame, afterImageFrame<playerTrail>),
    table(c_palFX, afterImageFramePalFX<playerTrail>),
    table(c_target, target),
    // The name and the buffer byte bind by field id; every write goes to the buffer byte.
    table(c_command, player, -1, 1),
    table(c_explod, explod),
    table(c_bind, explodBind),
    table(c_remap, explodRemap),
    table(c_window, explod, -1, -1, true),
    table(c_animation, explodAnimation, -1, -1, false, true),
    table(c_palFX, explodPalFX),
    table(c_palFX, backgroundPalFX),
    table(c_palFX, fightPalFX),
    table(c_backgrounds, backgrounds),
    table(c_backgroundElement, backgroundElement),
    table(c_backgroundController, backgroundController),
    table(c_backgroundControllerIds, backgroundController, 0, 0),
    table(c_globalAssert, gameBlock),
    table(c_pause, pauseRecord),
    table(c_match, match),
    table(c_stateMachine, gameBlock, -1, -1, false, true),
    table(c_envShake, gameBlock),
    table(c_stage, gameBlock),
    table(c_projectile, projectile),
    table(c_palFX, projectilePalFX),
    table(c_afterImage, afterImage<projectileTrail>),
    table(c_afterImageFrame, afterImageFrame<projectileTrail>),
    table(c_palFX, afterImageFramePalFX<projectileTrail>),
    table(c_animation, projectileAnimation, -1, -1, false, true),
    table(c_remap, projectileRemap),
};
// Last + 1, because entry 0 is an empty one that keeps the category numbers starting at 1. This
// checks the number of entries but not their order, so two swapped entries would still build and
// show the wrong records.
static_assert(std::size(c_categories) == MEmulFields::Last + 1, "one entry per category");

// The last step of binding and writing: locate the record, then let the row pick the field in it.
// Either can fail, and both failures look the same to the caller, as an empty reference.
MEmulFieldRef fieldOf(MGameSystem& block, Item item, const MEmulField* row, const MEmulFields::Category& category)
{
    if (!row || !row->ref || !category.locate)
        return {};
    void* record = category.locate(block, item);
    return record ? row->ref(record, item) : MEmulFieldRef{};
}

} // namespace

const MEmulFields::Category* MEmulFields::category(unsigned number)
{
    // Number 0 is refused although the array has an entry for it, so callers get null instead of a
    // category without rows.
    return number >= 1 && number <= Last ? &c_categories[number] : nullptr;
}

const MEmulField* MEmulFields::row(unsigned categoryNumber, unsigned field)
{
    const Category* c = category(categoryNumber);
    // A field equal to count is already out of range, so the pointer returned is inside the table.
    return c && field < c->count ? &c->rows[field] : nullptr;
}

MDebugData::Item MEmulFields::item(unsigned categoryNumber, unsigned field, unsigned index, unsigned subIndex1,
                                   unsigned subIndex2)
{
    // Type and length come from the table, so an item built here matches what bind() expects of
    // the record. An unknown category or field does not fail: the item is still made, with type 0
    // and length 0.
    const MEmulField* r = row(categoryNumber, field);
    return MDebugData::makeItem(r ? r->type : 0, r ? r->length : 0, categoryNumber, index, subIndex1, subIndex2,
                                field);
}

MEmulFieldRef MEmulFields::bindField(MGameSystem& block, MDebugData::Item item)
{
    const Category* c = category(MDebugData::categoryOf(item));
    if (!c)
        return {};
    // With a forced row the item's own field number plays no part, not even in the range test on
    // the next line.
    const unsigned field = c->bindRow >= 0 ? unsigned(c->bindRow) : MDebugData::fieldOf(item);
    return fieldOf(block, item, field < c->count ? &c->rows[field] : nullptr, *c);
}

MEmulFieldRef MEmulFields::writeField(MGameSystem& block, MDebugData::Item item, const MEmulField*& row)
{
    // Cleared first, so that the caller sees null for an unknown category too. On return, a null
    // row means that the tables have no such field, while a row with an empty reference means that
    // the running game has no such record; changeDataValue() treats the two differently.
    row = nullptr;
    const Category* c = category(MDebugData::categoryOf(item));
    if (!c)
        return {};
    // For a command this turns an edit of the name, field 0, into one of the buffer byte in row 1,
    // and the rule handed back is that of row 1 as well.
    const unsigned field = c->writeRow >= 0 ? unsigned(c->writeRow) : MDebugData::fieldOf(item);
    row = field < c->count ? &c->rows[field] : nullptr;
    return fieldOf(block, item, row, *c);
}
