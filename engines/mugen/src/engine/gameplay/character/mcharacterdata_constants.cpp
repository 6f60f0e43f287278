/*
 * Reads a character's constants file section by section: Data, Size, Velocity, Movement, then
 * Quotes. Each reader first selects its section in the text file and then fetches its keys, mostly
 * through the shared MConstantsReader. Required keys make a reader fail, while optional ones fall
 * back to defaults, many of them scaled to the character's coordinates. The first failure ends the
 * chain, and what was read before it stays in the record.
 */
#include "engine/gameplay/character/mcharacterdata.h"

#include "engine/flow/mgamesystem.h"
#include "engine/gameplay/character/mconstantsreader.h"
#include "engine/platform/mtextfile.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace Engine {

namespace {

// Size of the buffer a quote is read into, terminator included.
constexpr std::size_t QuoteSize = 4096;

// The chain stops at the first key that fails. defenceUp is handed back separately because the
// record stores only the factor derived from it.
bool readRequiredData(const MConstantsReader& in, MCharacterConstants& c, float& defenceUp)
{
    return in.requiredInt("life", c.life, 1) && in.requiredInt("attack", c.attack, 0)
        && in.requiredInt("defence", c.defence, 0) && in.requiredInt("airjuggle", c.airJuggle, 0)
        && in.requiredFloat("fall.defence_up", defenceUp) && in.requiredInt("liedown.time", c.liedownTime, 0);
}

bool readData(MTextFile* file, const MConstantsReader& in, MCharacterConstants& c, double& volumeScale)
{
    if (!file->selectSectionLocalized("Data")) {
        MGameSystem::error("Can't access [Data]\n");
        return false;
    }
    float defenceUp = 0;
    if (!readRequiredData(in, c, defenceUp)) {
        MGameSystem::error("Can't load Data constants\n");
        return false;
    }
    // At -100 or less the factor would divide by zero or turn negative.
    if (defenceUp <= -100.0f) {
        // The clamp works on a local integer only; the value that counts is the 0 set after it,
        // which makes the factor 100 / 100 = 1.
        std::int32_t clamped = -100;
        MConstantsReader::clampMin("fall.defence_up", clamped, 0);
        defenceUp = 0;
    }
    // A higher value gives a smaller factor: 0 gives 1, 100 gives 0.5 and -50 gives 2. The check
    // above keeps the divisor positive.
    c.fallDefenceMul = 100.0f / (100.0f + defenceUp);
    c.power = in.optionalInt("power", 3000, 0);
    c.sparkNo = in.optionalInt("sparkno", 0);
    c.guardSparkNo = in.optionalInt("guard.sparkno", 0);
    std::int32_t koEcho = in.optionalInt("ko.echo", 1);
    MConstantsReader::clampRange("ko.echo", koEcho, 0, 1);
    c.koEcho = koEcho != 0;
    // Without the key the index takes the upper end of its range; the float index below does the
    // same with 40.
    c.intPersistIndex = in.optionalInt("IntPersistIndex", 60);
    MConstantsReader::clampRange("IntPersistIndex", c.intPersistIndex, 0, 60);
    c.floatPersistIndex = in.optionalInt("FloatPersistIndex", 40);
    MConstantsReader::clampRange("FloatPersistIndex", c.floatPersistIndex, 0, 40);
    // Kept outside the constants, where a double would not fit a four-byte slot.
    volumeScale = file->parameterValueAsDouble("volumescale", 100.0);
    return true;
}

bool readSize(MTextFile* file, const MConstantsReader& in, MCharacterConstants& c)
{
    if (!file->selectSectionLocalized("Size")) {
        MGameSystem::error("Can't access [Size]\n");
        return false;
    }
    // intPair and leadingFloat take no default argument, so the fallbacks for their fields are set
    // before the reads. Moving these lines below would overwrite what the file gives.
    c.attackZWidth[0] = c.attackZWidth[1] = in.scaledInt(4);
    c.xscale = c.yscale = 1;
    c.headPos[0] = c.headPos[1] = c.midPos[0] = c.midPos[1] = in.scaledInt(-5);
    // The four widths have no fallback, and a failure in one of them ends the whole parse.
    if (!(in.requiredInt("ground.back", c.groundBack, 0) && in.requiredInt("ground.front", c.groundFront, 0)
          && in.requiredInt("air.back", c.airBack, 0) && in.requiredInt("air.front", c.airFront, 0))) {
        MGameSystem::error("Can't load Size constants\n");
        return false;
    }
    in.intPair("attack.z.width", c.attackZWidth);
    c.attackDist = in.optionalInt("attack.dist", in.scaledInt(160), 0);
    c.projAttackDist = in.optionalInt("proj.attack.dist", in.scaledInt(90), 0);
    in.leadingFloat("xscale", c.xscale);
    in.leadingFloat("yscale", c.yscale);
    c.height = in.optionalInt("height", in.scaledInt(60), 0);
    c.projDoScale = in.optionalInt("proj.doscale", 0);
    MConstantsReader::clampRange("proj.doscale", c.projDoScale, 0, 1);
    in.intPair("head.pos", c.headPos);
    in.intPair("mid.pos", c.midPos);
    c.shadowOffset = file->parameterValueAsInt("shadowoffset");
    // No fallback is set for this pair in the reader; it starts from the zeros the record is
    // created with.
    in.intPair("draw.offset", c.drawOffset);
    return true;
}

// None of these keys is required. The single values default to 0, and the pairs start from the
// zeros of a new record.
void readWalkAndJumps(const MConstantsReader& in, MCharacterConstants& c)
{
    c.walkFwd = in.optionalFloat("walk.fwd", 0);
    c.walkBack = in.optionalFloat("walk.back", 0);
    c.walkUp = in.optionalFloat("walk.up", 0);
    c.walkDown = in.optionalFloat("walk.down", 0);
    in.floatPair("run.fwd", c.runFwd);
    in.floatPair("run.back", c.runBack);
    in.floatPair("run.down", c.runDown);
    in.floatPair("run.up", c.runUp);
    // One key fills two fields. The arguments run jumpNeu, jumpY although the record holds them
    // the other way round, so do not reorder them to match it; the same goes for the run jump and
    // air jump pairs.
    in.floatPair("jump.neu", c.jumpNeu, c.jumpY);
    c.jumpFwd = in.optionalFloat("jump.fwd", 0);
    c.jumpBack = in.optionalFloat("jump.back", 0);
    c.jumpUp = in.optionalFloat("jump.up", 0);
    c.jumpDown = in.optionalFloat("jump.down", 0);
    in.floatPair("runjump.fwd", c.runjumpFwd, c.runjumpY);
    c.runjumpBack = in.optionalFloat("runjump.back", 0);
    c.runjumpUp = in.optionalFloat("runjump.up", 0);
    c.runjumpDown = in.optionalFloat("runjump.down", 0);
    in.floatPair("airjump.neu", c.airjumpNeu, c.airjumpY);
    c.airjumpFwd = in.optionalFloat("airjump.fwd", 0);
    c.airjumpBack = in.optionalFloat("airjump.back", 0);
    c.airjumpUp = in.optionalFloat("airjump.up", 0);
    c.airjumpDown = in.optionalFloat("airjump.down", 0);
}

bool readVelocity(MTextFile* file, const MConstantsReader& in, MCharacterConstants& c)
{
    if (!file->selectSectionLocalized("Velocity")) {
        MGameSystem::error("Can't access [Velocity]\n");
        return false;
    }
    // Fallbacks for the three pairs read after the walk and jump speeds; they must be set before
    // those reads. The two multipliers are plain factors and so are not scaled, unlike the speeds
    // around them.
    c.airGethitGroundrecover[0] = in.scaledFloat(-0.15f);
    c.airGethitGroundrecover[1] = in.scaledFloat(-3.5);
    c.airGethitAirrecoverMul[0] = 0.5f;
    c.airGethitAirrecoverMul[1] = 0.2f;
    c.airGethitAirrecoverAdd[0] = 0;
    c.airGethitAirrecoverAdd[1] = in.scaledFloat(-4.5);
    readWalkAndJumps(in, c);
    in.floatPair("air.gethit.groundrecover", c.airGethitGroundrecover);
    in.floatPair("air.gethit.airrecover.mul", c.airGethitAirrecoverMul);
    in.floatPair("air.gethit.airrecover.add", c.airGethitAirrecoverAdd);
    // The single values carry their fallback in the call itself, so they need no line in the block
    // above.
    c.airGethitAirrecoverBack = in.optionalFloat("air.gethit.airrecover.back", in.scaledFloat(-1));
    c.airGethitAirrecoverFwd = in.optionalFloat("air.gethit.airrecover.fwd", 0);
    c.airGethitAirrecoverUp = in.optionalFloat("air.gethit.airrecover.up", in.scaledFloat(-2));
    c.airGethitAirrecoverDown = in.optionalFloat("air.gethit.airrecover.down", in.scaledFloat(1.5));
    return true;
}

bool readMovement(MTextFile* file, const MConstantsReader& in, MCharacterConstants& c)
{
    if (!file->selectSectionLocalized("Movement")) {
        MGameSystem::error("Can't access [Movement]\n");
        return false;
    }
    // Gravity and the two frictions have no fallback: if one of them fails, the parse ends and the
    // quotes are not read.
    if (!(in.requiredFloat("yaccel", c.yaccel) && in.requiredFloat("stand.friction", c.standFriction)
          && in.requiredFloat("crouch.friction", c.crouchFriction))) {
        MGameSystem::error("Can't load movement constants\n");
        return false;
    }
    // Fallback for the pair read by floatPair further down, so it has to come first. The x part is
    // 0 and needs no scaling.
    c.downBounceOffset[0] = 0;
    c.downBounceOffset[1] = in.scaledFloat(20);
    c.airJumpNum = in.optionalInt("airjump.num", 0, 0);
    c.airJumpHeight = in.optionalInt("airjump.height", 0, 0);
    // From here on the thresholds and levels are optional, with defaults scaled to the character's
    // coordinates where they are not 0.
    c.standFrictionThreshold = in.optionalFloat("stand.friction.threshold", in.scaledFloat(2));
    c.crouchFrictionThreshold = in.optionalFloat("crouch.friction.threshold", 0);
    c.airGethitGroundlevel = in.optionalFloat("air.gethit.groundlevel", in.scaledFloat(10));
    c.airGethitGroundrecoverGroundThreshold =
        in.optionalFloat("air.gethit.groundrecover.ground.threshold", in.scaledFloat(-20));
    c.airGethitGroundrecoverGroundlevel = in.optionalFloat("air.gethit.groundrecover.groundlevel", in.scaledFloat(10));
    c.airGethitAirrecoverThreshold = in.optionalFloat("air.gethit.airrecover.threshold", in.scaledFloat(-1));
    c.airGethitAirrecoverYaccel = in.optionalFloat("air.gethit.airrecover.yaccel", in.scaledFloat(0.35f));
    c.airGethitTripGroundlevel = in.optionalFloat("air.gethit.trip.groundlevel", in.scaledFloat(15));
    in.floatPair("down.bounce.offset", c.downBounceOffset);
    c.downBounceYaccel = in.optionalFloat("down.bounce.yaccel", in.scaledFloat(0.4f));
    c.downBounceGroundlevel = in.optionalFloat("down.bounce.groundlevel", in.scaledFloat(12));
    c.downFrictionThreshold = in.optionalFloat("down.friction.threshold", in.scaledFloat(0.05f));
    return true;
}

} // namespace

// Stores each quote in the slot of its own number, so gaps stay null. quoteCount is the number of
// quotes found and not the highest index: with only victory0 and victory5 it grows by 2, and slots
// 1 to 4 stay empty.
bool MCharacterData::readQuotes(MTextFile* file)
{
    // The section is optional, so a character without it still loads.
    if (!file->selectSectionLocalized("Quotes"))
        return true;
    char text[QuoteSize];
    for (int i = 0; i < QuoteCapacity; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "victory%i", i);
        if (!file->parameterValueAsQuotedString(key, text, sizeof text, false))
            continue;
        const std::size_t length = std::strlen(text);
        // Copied at its exact length plus the terminator, as the buffer is reused for the next
        // key. If the allocation fails, the quotes stored so far stay owned by their slots.
        victoryQuotes[i].reset(new (std::nothrow) char[length + 1]);
        if (!victoryQuotes[i])
            return false;
        std::memcpy(victoryQuotes[i].get(), text, length + 1);
        ++quoteCount;
    }
    return true;
}

bool MCharacterData::parseConstants(MTextFile* file)
{
    // The reader is given the game's width and the character's, so coordinateWidth must be set
    // before this call. Without a game system the width is taken as 320.
    const MConstantsReader in(file, g_system ? g_system->gameCoord.width : 320.0, coordinateWidth);
    return readData(file, in, constants, volumeScale) && readSize(file, in, constants)
        && readVelocity(file, in, constants) && readMovement(file, in, constants) && readQuotes(file);
}

} // namespace Engine
