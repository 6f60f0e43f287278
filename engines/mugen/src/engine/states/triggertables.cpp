/*
 * Holds the fixed tables that map lower-cased trigger, hit variable and constant names to what the
 * trigger compiler stores in its records, with the linear searches over them. A trigger name is
 * meant to be looked up with findTriggerName first and with findTriggerPrefix only if that finds
 * nothing. For hit variables and constants the row number itself is the result: it is stored in
 * the record and leads back to the row through hitVar or constant. The tables are constant, so the
 * pointers and references handed out stay valid for the whole run.
 */
#include "triggertables.h"

#include "engine/states/mtrigger.h"

#include <cstring>

namespace Engine {

namespace {

// Result types, short to keep the tables readable. The compiler reads comparison numbers as floats
// for 2 and as integers otherwise.
constexpr int I = 1;
constexpr int F = 2;

// Columns are name, id, lowest version (0 for none), result type and selector. Several names may
// share an id: "time" and "statetime" are both 0, while "frontedgedist" and "frontedgebodydist"
// share 11 and differ in the selector. gethitvar and const have result type 0 because the row
// named by their argument supplies it. Names must be lower case, as the search compares exactly.
// The id also decides the syntax: the compiler expects one argument for ids from 320 to 399 unless
// it handles them separately.
const MTriggerName s_names[] = {
    {"time", 0, 0, I, 0}, {"statetime", 0, 0, I, 0}, {"animtime", 1, 0, I, 0}, {"animelem", 2, 0, I, 0},
    {"anim", 3, 0, I, 0}, {"pos", 4, 0, F, 0}, {"screenpos", 5, 0, F, 0}, {"vel", 6, 0, F, 0},
    {"timemod", 7, 0, I, 0}, {"p2dist", 8, 0, F, 0}, {"p2bodydist", 9, 0, F, 0}, {"p2life", 10, 0, I, 0},
    {"frontedgedist", 11, 0, F, 0}, {"frontedgebodydist", 11, 0, F, 1}, {"backedgedist", 12, 0, F, 0},
    {"backedgebodydist", 12, 0, F, 1}, {"life", 15, 0, I, 0}, {"lifemax", 16, 0, I, 0}, {"power", 17, 0, I, 0},
    {"powermax", 18, 0, I, 0}, {"alive", 19, 0, I, 0}, {"command", 20, 0, I, 0}, {"camerapos", 21, 0, F, 0},
    {"camerazoom", 22, 0, F, 0}, {"ailevel", 25, Version10, I, 0}, {"hitcount", 30, 0, I, 0},
    {"uniqhitcount", 31, 0, I, 0}, {"movehit", 32, 0, I, 0}, {"moveguarded", 33, 0, I, 0},
    {"movecontact", 34, 0, I, 0}, {"movereversed", 35, 0, I, 0}, {"inguarddist", 36, 0, I, 0},
    {"stateno", 40, 0, I, 0}, {"prevstateno", 41, 0, I, 0}, {"p2stateno", 42, 0, I, 0},
    {"statetype", 43, 0, I, 0}, {"p2statetype", 44, 0, I, 0}, {"movetype", 45, 0, I, 0},
    {"p2movetype", 46, 0, I, 0}, {"ctrl", 47, 0, I, 0}, {"hitdefattr", 48, 0, I, 0}, {"random", 51, 0, I, 0},
    {"numproj", 60, 0, I, 0}, {"name", 90, 0, I, 0}, {"p1name", 90, 0, I, 0}, {"p2name", 91, 0, I, 0},
    {"p3name", 92, 0, I, 0}, {"p4name", 93, 0, I, 0}, {"authorname", 94, 0, I, 0}, {"numpartner", 95, 0, I, 0},
    {"numenemy", 96, 0, I, 0}, {"id", 97, 0, I, 0}, {"facing", 99, 0, I, 0}, {"hitfall", 100, 0, I, 0},
    {"hitshakeover", 101, 0, I, 0}, {"hitover", 102, 0, I, 0}, {"hitvel", 103, 0, F, 0},
    {"hitpausetime", 104, 0, I, 0}, {"canrecover", 105, 0, I, 0}, {"palno", 107, 0, I, 0},
    {"winperfect", 108, 0, I, 0}, {"drawgame", 111, 0, I, 0}, {"matchover", 112, 0, I, 0},
    {"gametime", 113, 0, I, 0}, {"roundno", 114, 0, I, 0}, {"roundstate", 115, 0, I, 0},
    {"matchno", 116, 0, I, 0}, {"roundsexisted", 117, 0, I, 0}, {"teamside", 120, 0, I, 0},
    {"teammode", 121, 0, I, 0}, {"ishometeam", 122, 0, I, 0}, {"numexplod", 150, 0, I, 0},
    {"numtarget", 160, 0, I, 0}, {"gethitvar", 180, 0, 0, 0}, {"const", 181, 0, 0, 0},
    {"stageinfo", 182, VersionVel010, I, 0}, {"tickspersecond", 190, 0, I, 0}, {"ishelper", 201, 0, I, 0},
    {"numhelper", 202, 0, I, 0}, {"parentdist", 203, 0, F, 0}, {"rootdist", 204, 0, F, 0},
    {"standby", 205, 0, I, 0}, {"gamemode", 209, VersionVel010, I, 0}, {"gamewidth", 210, 0, F, 0},
    {"gameheight", 211, 0, F, 0}, {"screenwidth", 212, Version11, F, 0}, {"screenheight", 213, Version11, F, 0},
    {"backedge", 214, Version11, F, 0}, {"frontedge", 215, Version11, F, 0}, {"leftedge", 216, Version11, F, 0},
    {"rightedge", 217, Version11, F, 0}, {"topedge", 218, Version11, F, 0}, {"bottomedge", 219, Version11, F, 0},
    {"pi", 300, 0, F, 0}, {"e", 301, 0, F, 0}, {"ifelse", 305, 0, I, 0}, {"log", 310, 0, F, 0},
    {"sin", 320, 0, F, 0}, {"cos", 321, 0, F, 0}, {"tan", 322, 0, F, 0}, {"asin", 323, 0, F, 0},
    {"acos", 324, 0, F, 0}, {"atan", 325, 0, F, 0}, {"exp", 326, 0, F, 0}, {"ln", 327, 0, F, 0},
    {"abs", 328, 0, I, 0}, {"floor", 329, 0, I, 0}, {"ceil", 330, 0, I, 0}, {"animelemtime", 331, 0, I, 0},
    {"animexist", 332, 0, I, 0}, {"selfanimexist", 333, 0, I, 0}, {"playeridexist", 334, 0, I, 0},
    {"projhittime", 337, 0, I, 0}, {"projguardedtime", 338, 0, I, 0}, {"projcontacttime", 339, 0, I, 0},
    {"projcanceltime", 347, 0, I, 0}, {"numprojid", 340, 0, I, 0}, {"var", 343, 0, I, 0},
    {"fvar", 344, 0, F, 0}, {"sysvar", 345, 0, I, 0}, {"sysfvar", 346, 0, F, 0}, {"animelemno", 348, 0, I, 0},
    {"const240p", 350, Version10, F, 0}, {"const480p", 351, Version10, F, 0}, {"const720p", 352, Version10, F, 0},
    {"bgdist", 355, VersionVel010, F, 0}, {"stagevar", 360, Version10, I, 0},
    {"stagefvar", 361, VersionVel010, F, 0}, {"gamevar", 362, VersionVel010, I, 0},
    {"gamefvar", 363, VersionVel010, F, 0}, {"cond", 400, 0, I, 0}};

// Triggers whose name continues with a suffix, as in "winko" or "projhit1200". No entry is the
// beginning of another, so their order does not affect the match. The compiler's readSuffix skips
// these prefixes by fixed lengths, which must change together with the texts.
const MTriggerPrefix s_prefixes[] = {
    {"win", TrigWin},         {"lose", TrigLose},
    {"projhit", TrigProjHit}, {"projguarded", TrigProjGuarded}, {"projcontact", TrigProjContact}};

// The row number is the id of the hit variable, so the order is part of the meaning and rows must
// not be moved on their own. The compiler, for instance, compares the row found with HitVarZOff,
// which has to be the row of "zoff", number 16 counted from 0.
const MNamedValue s_hitVars[] = {
    {"xveladd", I, false}, {"yveladd", I, false}, {"type", I, false}, {"animtype", I, false},
    {"airtype", I, false}, {"groundtype", I, false}, {"damage", I, false}, {"hitcount", I, false},
    {"fallcount", I, false}, {"hitshaketime", I, false}, {"hittime", I, false}, {"slidetime", I, false},
    {"ctrltime", I, false}, {"recovertime", I, false}, {"xoff", F, false}, {"yoff", F, false},
    {"zoff", F, false}, {"xvel", F, false}, {"yvel", F, false}, {"yaccel", F, false}, {"chainid", I, false},
    {"guarded", I, false}, {"isbound", I, false}, {"fall", I, false}, {"fall.damage", I, false},
    {"fall.xvel", F, false}, {"fall.yvel", F, false}, {"fall.recover", I, false}, {"fall.time", I, false},
    {"fall.recovertime", I, false}, {"fall.kill", I, false}, {"fall.envshake.time", I, false},
    {"fall.envshake.dir", I, false}, {"fall.envshake.ampl", I, false}, {"fall.envshake.freq", F, false},
    {"fall.envshake.phase", F, false}};

// As with the hit variables, the row number is what a compiled const trigger keeps: "data.life" is
// 0 and "size.height" is 17. Inserting a row in the middle shifts the numbers of those after it.
// The last column is true for distances, speeds and accelerations, and false for counts, ratios
// and indexes such as "size.xscale" or "data.sparkno".
const MNamedValue s_constants[] = {
    {"data.life", I, false}, {"data.power", I, false}, {"data.attack", I, false},
    {"size.attack.z.width.front", I, true}, {"size.attack.z.width.back", I, true}, {"data.airjuggle", I, false},
    {"size.attack.dist", I, true}, {"size.proj.attack.dist", I, true}, {"data.defence", I, false},
    {"data.fall.defence_mul", F, false}, {"data.liedown.time", I, false}, {"size.xscale", F, false},
    {"size.yscale", F, false}, {"size.ground.back", I, true}, {"size.ground.front", I, true},
    {"size.air.back", I, true}, {"size.air.front", I, true}, {"size.height", I, true},
    {"size.proj.doscale", I, false}, {"size.head.pos.x", I, true}, {"size.head.pos.y", I, true},
    {"size.mid.pos.x", I, true}, {"size.mid.pos.y", I, true}, {"size.shadowoffset", I, true},
    {"velocity.walk.fwd.x", F, true}, {"velocity.walk.back.x", F, true}, {"velocity.walk.up.x", F, true},
    {"velocity.walk.down.x", F, true}, {"velocity.run.fwd.x", F, true}, {"velocity.run.fwd.y", F, true},
    {"velocity.run.back.x", F, true}, {"velocity.run.back.y", F, true}, {"velocity.run.down.x", F, true},
    {"velocity.run.down.y", F, true}, {"velocity.run.up.x", F, true}, {"velocity.run.up.y", F, true},
    {"velocity.jump.y", F, true}, {"velocity.jump.neu.x", F, true}, {"velocity.jump.fwd.x", F, true},
    {"velocity.jump.back.x", F, true}, {"velocity.jump.up.x", F, true}, {"velocity.jump.down.x", F, true},
    {"velocity.runjump.y", F, true}, {"velocity.runjump.fwd.x", F, true}, {"velocity.runjump.back.x", F, true},
    {"velocity.runjump.up.x", F, true}, {"velocity.runjump.down.x", F, true}, {"movement.airjump.num", I, false},
    {"movement.airjump.height", I, true}, {"velocity.airjump.y", F, true}, {"velocity.airjump.neu.x", F, true},
    {"velocity.airjump.fwd.x", F, true}, {"velocity.airjump.back.x", F, true}, {"velocity.airjump.up.x", F, true},
    {"velocity.airjump.down.x", F, true}, {"movement.yaccel", F, true}, {"movement.stand.friction", F, false},
    {"movement.crouch.friction", F, false}, {"data.sparkno", I, false}, {"data.guard.sparkno", I, false},
    {"data.ko.echo", I, false}, {"size.draw.offset.x", I, true}, {"size.draw.offset.y", I, true},
    {"data.intpersistindex", I, false}, {"data.floatpersistindex", I, false},
    {"velocity.air.gethit.groundrecover.x", F, true}, {"velocity.air.gethit.groundrecover.y", F, true},
    {"velocity.air.gethit.airrecover.mul.x", F, false}, {"velocity.air.gethit.airrecover.mul.y", F, false},
    {"velocity.air.gethit.airrecover.add.x", F, true}, {"velocity.air.gethit.airrecover.add.y", F, true},
    {"velocity.air.gethit.airrecover.back", F, true}, {"velocity.air.gethit.airrecover.fwd", F, true},
    {"velocity.air.gethit.airrecover.up", F, true}, {"velocity.air.gethit.airrecover.down", F, true},
    {"movement.stand.friction.threshold", F, true}, {"movement.crouch.friction.threshold", F, true},
    {"movement.air.gethit.groundlevel", F, true}, {"movement.air.gethit.groundrecover.ground.threshold", F, true},
    {"movement.air.gethit.groundrecover.groundlevel", F, true}, {"movement.air.gethit.airrecover.threshold", F, true},
    {"movement.air.gethit.airrecover.yaccel", F, true}, {"movement.air.gethit.trip.groundlevel", F, true},
    {"movement.down.bounce.offset.x", F, true}, {"movement.down.bounce.offset.y", F, true},
    {"movement.down.bounce.yaccel", F, true}, {"movement.down.bounce.groundlevel", F, true},
    {"movement.down.friction.threshold", F, true}};

// Stops the build when a row is added or lost without the count being adapted. Two swapped rows
// would still pass.
static_assert(sizeof s_constants / sizeof s_constants[0] == 88, "88 constants");
// Ties the table to the HitVar constants by number of rows; their order has to be kept by hand.
static_assert(sizeof s_hitVars / sizeof s_hitVars[0] == HitVarCount, "one row per hit variable");

// Serves each table whose rows have a name member; the array reference lets the compiler deduce
// the length. The match is exact and case-sensitive, the first hit wins, and -1 means not found.
// The name must not be null, since strcmp reads it.
template <typename Row, std::size_t N>
int findRow(const Row (&rows)[N], const char* name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (std::strcmp(rows[i].name, name) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

// Needs the name in lower case: "Time" is not found. The result points into the table and is not
// to be freed.
const MTriggerName* findTriggerName(const char* lowerName)
{
    const int row = findRow(s_names, lowerName);
    return row < 0 ? nullptr : &s_names[row];
}

// The table has no end marker, so a caller walking through it needs count.
const MTriggerName* triggerNames(int& count)
{
    count = int(sizeof s_names / sizeof s_names[0]);
    return s_names;
}

const MTriggerPrefix* findTriggerPrefix(const char* lowerName)
{
    // Compares just the length of the prefix, so whatever follows is accepted here and left to the
    // caller to judge. "winperfect" matches "win" too, which is why the exact search has to come
    // first.
    for (const MTriggerPrefix& entry : s_prefixes) {
        if (std::strncmp(lowerName, entry.prefix, std::strlen(entry.prefix)) == 0)
            return &entry;
    }
    return nullptr;
}

// Like triggerNames, this gives the bare array, and count is the only sign of where it ends.
const MTriggerPrefix* triggerPrefixes(int& count)
{
    count = int(sizeof s_prefixes / sizeof s_prefixes[0]);
    return s_prefixes;
}

// Gives -1 for an unknown name, which must be ruled out before the result is passed to hitVar; the
// same holds for findConstant and constant.
int findHitVar(const char* lowerName) { return findRow(s_hitVars, lowerName); }
int findConstant(const char* lowerName) { return findRow(s_constants, lowerName); }
// The index is not checked: it must lie between 0 and hitVarCount() - 1.
const MNamedValue& hitVar(int id) { return s_hitVars[id]; }
// Valid from 0 to constantCount() - 1, that is 87, again without a check.
const MNamedValue& constant(int index) { return s_constants[index]; }
// Computed from the array, so it follows the table, although the assertion above pins it to 88.
int constantCount() { return int(sizeof s_constants / sizeof s_constants[0]); }
int hitVarCount() { return int(sizeof s_hitVars / sizeof s_hitVars[0]); }

} // namespace Engine
