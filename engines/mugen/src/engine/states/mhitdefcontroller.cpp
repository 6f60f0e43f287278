/*
 * Reads a HitDef, or a ReversalDef built on one, from the current text section into a record of
 * instruction scopes and plain fields. The record must first go through clear(), which sets the
 * defaults; HitDefReader::read then replaces what the section gives. Many defaults depend on other
 * keys, so the reader copies an already read value into a field just before it looks for that
 * field's own key, and the order of the reads is part of the result. The first failure stops the
 * reading and leaves the record partly filled. destroyHitDef releases the scopes, the palette
 * effect and the two shakes.
 */
#include "mhitdefcontroller.h"

#include "engine/platform/mtextfile.h"
#include "engine/states/expressioncompiler.h"
#include "engine/states/hitattributes.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/parametervalues.h"
#include "engine/states/triggertables.h"

#include <cctype>
#include <cstring>

namespace Engine {

namespace {

// A hit with one of these attributes gets hitonce = 1 unless the key says otherwise; see read().
constexpr int ThrowBits = AttrNormalThrow | AttrSpecialThrow | AttrHyperThrow;

// The one list of the record's scopes, shared by clear() and destroyHitDef. A scope missing here
// would neither get its start value of 0 nor be released. The palette effect and the shakes are
// not visited, so destroyHitDef handles them on its own.
template <typename F>
void forEachScope(MHitDefController& h, F f)
{
    MInstructionScope* singles[] = {&h.id, &h.chainId, &h.kill, &h.guardKill, &h.fallKill, &h.hitOnce, &h.airJuggle,
                                    &h.numHits, &h.priority, &h.p1StateNo, &h.p2StateNo, &h.p2GetP1State,
                                    &h.p2BindTime, &h.p1SprPriority, &h.p2SprPriority, &h.forceStand, &h.forceNoFall,
                                    &h.fallDamage, &h.fallXVelocity, &h.fallYVelocity, &h.fallRecover,
                                    &h.fallRecoverTime, &h.fall, &h.sparkNo, &h.guardSparkNo, &h.sparkFacing,
                                    &h.p1Facing, &h.p1GetP2Facing, &h.p2Facing, &h.groundHitTime, &h.groundSlideTime,
                                    &h.groundCornerPush, &h.airHitTime, &h.airFall, &h.airCornerPush, &h.downBounce,
                                    &h.downHitTime, &h.downCornerPush, &h.guardVelocity, &h.guardHitTime,
                                    &h.guardSlideTime, &h.guardCtrlTime, &h.guardDist, &h.guardCornerPush,
                                    &h.airGuardCtrlTime, &h.airGuardCornerPush, &h.yAccel};
    for (MInstructionScope* scope : singles)
        f(*scope);
    MInstructionScope* pairs[] = {h.noChainId, h.damage, h.getPower, h.givePower, h.pauseTime, h.hitSound,
                                  h.guardSound, h.sparkXY, h.minDist, h.maxDist, h.groundVelocity, h.airVelocity,
                                  h.downVelocity, h.guardPauseTime, h.airGuardVelocity};
    for (MInstructionScope* pair : pairs) {
        f(pair[0]);
        f(pair[1]);
    }
}

// Makes an independent copy, so that both scopes can later be destroyed. The destination is
// released first, so it must hold a valid scope and must not be the source itself.
void copyScope(MInstructionScope& destination, const MInstructionScope& source)
{
    destination.destroy();
    cloneInstructionScope(destination, source);
}

// Holds the section, the version info and the record for the length of one read, and owns none of
// them. Its methods return false only for a key that is present but cannot be read; an absent key
// is a success that leaves the field's current value as the default.
class HitDefReader
{
public:
    HitDefReader(MExecContextInfo* info, MTextFile* file, MHitDefController& h) : m_info(info), m_file(file), m_h(h) {}
    bool read();

private:
    const char* value(const char* key) { return m_file->parameterValue(key); }
    // The key's values; read receives how many (0 when absent).
    bool values(const char* key, const char* types, MInstructionScope* a, MInstructionScope* b, int& read);
    bool single(const char* key, const char* type, MInstructionScope& scope);
    bool letterKey(const char* key, const char* letters, const int* codes, int& field, const char* message);
    bool sound(const char* key, MInstructionScope* pair, bool& common);
    bool spark(const char* key, MInstructionScope& scope, bool& own);
    bool powers();
    bool priority();
    bool distances();
    bool derivedVelocities();
    bool types();

    MExecContextInfo* m_info;
    MTextFile* m_file;
    MHitDefController& m_h;
};

bool HitDefReader::values(const char* key, const char* types, MInstructionScope* a, MInstructionScope* b, int& read)
{
    // The count is reset before the key is looked up, so callers can reuse one variable and still
    // tell "absent" (0) from "only the first value given" (1).
    read = 0;
    const char* text = value(key);
    if (!text)
        return true;
    MInstructionScope* scopes[] = {a, b};
    return readParameterValues(m_info, text, types, scopes, read, false);
}

// The type string has one letter here, so the missing second scope is not needed.
bool HitDefReader::single(const char* key, const char* type, MInstructionScope& scope)
{
    int read = 0;
    return values(key, type, &scope, nullptr, read);
}

bool HitDefReader::letterKey(const char* key, const char* letters, const int* codes, int& field, const char* message)
{
    const char* text = value(key);
    if (!text)
        return true;
    // Only the first letter of the text counts, in either case. Empty text is caught beforehand
    // because strchr would find the terminator of letters and give an index past the end of codes.
    const char* found = *text ? std::strchr(letters, std::toupper(static_cast<unsigned char>(*text))) : nullptr;
    if (!found) {
        if (message)
            stateError(message, text);
        return false;
    }
    // letters and codes run in parallel: with "HLTN" and {1, 2, 3, 0}, the text "Trip" is found at
    // index 2 and gives 3.
    field = codes[found - letters];
    return true;
}

bool HitDefReader::sound(const char* key, MInstructionScope* pair, bool& common)
{
    const char* text = value(key);
    if (!text)
        return true;
    const char prefix = char(std::toupper(static_cast<unsigned char>(*text)));
    // F selects the common sounds and S the character's own, and the letter is skipped before the
    // numbers are read: "S5,0" clears common and reads 5 and 0. Without a letter common keeps the
    // value it had, which clear() sets to true.
    if (prefix == 'F' || prefix == 'S') {
        common = prefix == 'F';
        ++text;
    }
    MInstructionScope* scopes[] = {&pair[0], &pair[1]};
    int read = 0;
    return readParameterValues(m_info, text, "ii", scopes, read, false);
}

bool HitDefReader::spark(const char* key, MInstructionScope& scope, bool& own)
{
    const char* text = value(key);
    if (!text)
        return true;
    // Unlike in sound(), the flag is written whenever the key is present: "S12" gives own = true
    // and 12, while "12" gives own = false.
    own = std::toupper(static_cast<unsigned char>(*text)) == 'S';
    MInstructionScope* scopes[] = {&scope};
    int read = 0;
    return readParameterValues(m_info, own ? text + 1 : text, "i", scopes, read, false);
}

// Fills in the power values that are not given, so damage must have been read before. The first
// falls back to the damage times a multiplier from the bindings, the second to half of the first.
// With damage 40 and a multiplier of 0.5, an absent getpower becomes 20 and 10; "getpower = 60"
// becomes 60 and 30.
bool HitDefReader::powers()
{
    struct Power
    {
        const char* key;
        MInstructionScope* pair;
        float multiplier;
    };
    const Power powers[] = {{"getpower", m_h.getPower, g_stateBindings.attackLifeToPowerMul},
                            {"givepower", m_h.givePower, g_stateBindings.getHitLifeToPowerMul}};
    for (const Power& power : powers) {
        int read = 0;
        if (!values(power.key, "ii", &power.pair[0], &power.pair[1], read))
            return false;
        if (read == 0) {
            copyScope(power.pair[0], m_h.damage[0]);
            multiplyScopeByReal(power.pair[0], power.multiplier);
        }
        if (read < 2) {
            copyScope(power.pair[1], power.pair[0]);
            divideScopeBy2(power.pair[1]);
        }
    }
    return true;
}

// Reads an int expression, optionally followed by a comma and a type of which only the first
// letter counts: "4, Miss" gives 4 and type 1, "4, Dodge" gives type 2, and other letters or
// nothing after the comma give 0.
bool HitDefReader::priority()
{
    const char* text = value("priority");
    if (!text)
        return true;
    const char* end = nullptr;
    MInstructionScope scope = MInstructionScope::ofInt(-1);
    if (!parseExpressionScope(m_info, text, scope, &end, ExpressionInt))
        return false;
    // The compiled scope is handed over by plain assignment, so the local one must not be
    // destroyed as well. Until this point a failed expression leaves the old priority untouched.
    m_h.priority.destroy();
    m_h.priority = scope;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (!*end)
        return true;
    // Text after the expression that does not begin with a comma makes the whole HitDef fail.
    if (*end != ',')
        return false;
    ++end;
    while (*end == ' ' || *end == '\t')
        ++end;
    const char c = char(std::toupper(static_cast<unsigned char>(*end)));
    m_h.priorityType = c == 'M' ? 1 : c == 'D' ? 2 : 0;
    return true;
}

bool HitDefReader::distances()
{
    // Versions before Version10, and a missing info, accept one more value per key below. The
    // surplus values are read so that the text is accepted, then dropped.
    const bool old = !m_info || m_info->version < Version10;
    const char* snap = value("snap");
    if (snap) {
        MInstructionScope extra[2] = {MInstructionScope::ofInt(0), MInstructionScope::ofInt(0)};
        MInstructionScope* scopes[] = {&m_h.minDist[0], &m_h.minDist[1], &extra[0], &extra[1]};
        int read = 0;
        const bool ok = readParameterValues(m_info, snap, old ? "iiii" : "iii", scopes, read, false);
        // The scopes for the dropped values are released before the result is tested, so that the
        // failing path releases them too.
        extra[0].destroy();
        extra[1].destroy();
        if (!ok)
            return false;
        // snap gives one point, so the minimum and the maximum become equal, and mindist and
        // maxdist are not looked at. If only x was given, the y copied here is still the start
        // value.
        copyScope(m_h.maxDist[0], m_h.minDist[0]);
        copyScope(m_h.maxDist[1], m_h.minDist[1]);
        return true;
    }
    for (MInstructionScope* pair : {m_h.minDist, m_h.maxDist}) {
        const char* key = pair == m_h.minDist ? "mindist" : "maxdist";
        const char* text = value(key);
        if (!text)
            continue;
        MInstructionScope extra = MInstructionScope::ofInt(0);
        MInstructionScope* scopes[] = {&pair[0], &pair[1], &extra};
        int read = 0;
        const bool ok = readParameterValues(m_info, text, old ? "iii" : "ii", scopes, read, false);
        extra.destroy();
        if (!ok)
            return false;
    }
    return true;
}

// Reads the velocities, times and corner pushes whose defaults come from other keys. It needs
// attr, the ground and air velocities and the ground times to be read already. Each block copies
// the default first and then lets the key overwrite it.
bool HitDefReader::derivedVelocities()
{
    int read = 0;
    if (!values("down.velocity", "ff", &m_h.downVelocity[0], &m_h.downVelocity[1], read))
        return false;
    // The two components fall back separately: with only x given, y is still taken from
    // air.velocity.
    if (read == 0)
        copyScope(m_h.downVelocity[0], m_h.airVelocity[0]);
    if (read < 2)
        copyScope(m_h.downVelocity[1], m_h.airVelocity[1]);
    copyScope(m_h.guardVelocity, m_h.groundVelocity[0]);
    copyScope(m_h.guardHitTime, m_h.groundHitTime);
    copyScope(m_h.guardSlideTime, m_h.groundSlideTime);
    // The slide time is read ahead of the other guard keys because guard.ctrltime defaults to its
    // final value, not to the ground slide time.
    if (!single("guard.slidetime", "i", m_h.guardSlideTime))
        return false;
    copyScope(m_h.guardCtrlTime, m_h.guardSlideTime);
    if (!single("guard.hittime", "i", m_h.guardHitTime) || !single("guard.velocity", "f", m_h.guardVelocity)
        || !single("guard.ctrltime", "i", m_h.guardCtrlTime))
        return false;
    if (value("ground.cornerpush.veloff")) {
        if (!single("ground.cornerpush.veloff", "f", m_h.groundCornerPush))
            return false;
    } else if (m_h.attr & AttrAir) {
        m_h.groundCornerPush.destroy();
        m_h.groundCornerPush.setFloat(0.0f);
    } else {
        copyScope(m_h.groundCornerPush, m_h.guardVelocity);
        multiplyScopeByReal(m_h.groundCornerPush, 1.3f);
    }
    // These three take the ground value after its key or its default is settled.
    // airguard.cornerpush.veloff in turn follows the guard value, so it is copied only after that
    // one is read.
    for (MInstructionScope* scope : {&m_h.airCornerPush, &m_h.downCornerPush, &m_h.guardCornerPush})
        copyScope(*scope, m_h.groundCornerPush);
    if (!single("air.cornerpush.veloff", "f", m_h.airCornerPush)
        || !single("down.cornerpush.veloff", "f", m_h.downCornerPush)
        || !single("guard.cornerpush.veloff", "f", m_h.guardCornerPush))
        return false;
    copyScope(m_h.airGuardCornerPush, m_h.guardCornerPush);
    if (!single("airguard.cornerpush.veloff", "f", m_h.airGuardCornerPush))
        return false;
    if (!values("airguard.velocity", "ff", &m_h.airGuardVelocity[0], &m_h.airGuardVelocity[1], read))
        return false;
    // The default is the air velocity with x times 1.5 and y times 0.5: an air.velocity of -4,-6
    // gives -6,-3. As above, y is derived even when the key gives x alone.
    if (read == 0) {
        copyScope(m_h.airGuardVelocity[0], m_h.airVelocity[0]);
        multiplyScopeByReal(m_h.airGuardVelocity[0], 1.5f);
    }
    if (read < 2) {
        copyScope(m_h.airGuardVelocity[1], m_h.airVelocity[1]);
        multiplyScopeByReal(m_h.airGuardVelocity[1], 0.5f);
    }
    copyScope(m_h.airGuardCtrlTime, m_h.guardCtrlTime);
    return single("airguard.ctrltime", "i", m_h.airGuardCtrlTime);
}

// Turns the letters of guardflag and hitflag into a sum of bits. It starts from 2, which "-" takes
// away again, and M stands for H and L together (4 + 8): "MA" gives 2 + 12 + 16 = 30. Case is
// ignored, and characters not listed are skipped.
int flagLetters(const char* text)
{
    int flags = 2;
    for (const char* p = text; *p; ++p) {
        switch (std::toupper(static_cast<unsigned char>(*p))) {
        case 'H': flags += 4; break;
        case 'L': flags += 8; break;
        case 'M': flags += 12; break;
        case 'A': flags += 16; break;
        case 'F': flags += 32; break;
        case 'D': flags += 64; break;
        case 'P': flags += 128; break;
        case '+': flags += 256; break;
        case '-': flags -= 2; break;
        default: break;
        }
    }
    return flags;
}

bool HitDefReader::types()
{
    static const int animTypes[] = {0, 1, 2, 3, 4, 5};
    static const int groundTypes[] = {1, 2, 3, 0};
    if (const char* guard = value("guardflag"))
        m_h.guardFlag = flagLetters(guard);
    if (const char* hit = value("hitflag"))
        m_h.hitFlag = flagLetters(hit);
    if (!letterKey("animtype", "LHMBUD", animTypes, m_h.animType, "Invalid animtype: %s\n"))
        return false;
    // The animation types form a chain: air follows ground, and fall follows air only for 4 and 5
    // (U and D), otherwise it is 3 (B). So "animtype = Up" alone gives 4 for all three, while
    // "animtype = Light" gives 0, 0 and 3.
    m_h.airAnimType = m_h.animType;
    if (!letterKey("air.animtype", "LHMBUD", animTypes, m_h.airAnimType, "Invalid air.animtype: %s\n"))
        return false;
    m_h.fallAnimType = m_h.airAnimType == 4 || m_h.airAnimType == 5 ? m_h.airAnimType : 3;
    if (!letterKey("fall.animtype", "LHMBUD", animTypes, m_h.fallAnimType, "Invalid fall.animtype: %s\n")
        || !letterKey("ground.type", "HLTN", groundTypes, m_h.groundType, "Invalid ground.type: %s\n"))
        return false;
    m_h.airType = m_h.groundType;
    return letterKey("air.type", "HLTN", groundTypes, m_h.airType, "Invalid air.type: %s\n");
}

// Runs through the section in an order set by the defaults, not by the order in the text. Moving a
// read can change a result, because later steps copy from what earlier ones stored.
bool HitDefReader::read()
{
    if (const char* attr = value("attr")) {
        // -1 is the parser's failure value. Without the key attr stays 0 from clear(), so the
        // tests of its throw and air bits below find nothing set.
        m_h.attr = parseHitDefAttr(attr, nullptr);
        if (m_h.attr == -1)
            return false;
    }
    static const int teams[] = {3, 2, 1};
    if (!letterKey("affectteam", "BEF", teams, m_h.affectTeam, "Invalid affectteam value: %s\n"))
        return false;
    int read = 0;
    if (!values("nochainid", "ii", &m_h.noChainId[0], &m_h.noChainId[1], read)
        || !values("sparkxy", "ii", &m_h.sparkXY[0], &m_h.sparkXY[1], read)
        || !values("pausetime", "ii", &m_h.pauseTime[0], &m_h.pauseTime[1], read)
        || !values("damage", "ii", &m_h.damage[0], &m_h.damage[1], read))
        return false;
    // Guarded pauses default to the normal ones, so the copy has to come after pausetime and
    // before guard.pausetime.
    copyScope(m_h.guardPauseTime[0], m_h.pauseTime[0]);
    copyScope(m_h.guardPauseTime[1], m_h.pauseTime[1]);
    if (!values("guard.pausetime", "ii", &m_h.guardPauseTime[0], &m_h.guardPauseTime[1], read) || !powers()
        || !priority() || !distances())
        return false;
    // sprpriority is a second name for p1sprpriority and is read only when that one is absent; the
    // table below reads the first name.
    if (!value("p1sprpriority") && !single("sprpriority", "i", m_h.p1SprPriority))
        return false;
    struct Key
    {
        const char* key;
        const char* type;
        // A pointer to member lets the key tables be static and shared while the record differs
        // from read to read.
        MInstructionScope MHitDefController::*field;
    };
    static const Key early[] = {
        {"p1sprpriority", "i", &MHitDefController::p1SprPriority}, {"id", "i", &MHitDefController::id},
        {"chainid", "i", &MHitDefController::chainId}, {"numhits", "i", &MHitDefController::numHits},
        {"kill", "i", &MHitDefController::kill}, {"guard.kill", "i", &MHitDefController::guardKill},
        {"fall.kill", "i", &MHitDefController::fallKill}};
    for (const Key& key : early) {
        if (!single(key.key, key.type, m_h.*key.field))
            return false;
    }
    // The default depends on attr, so it is set here and not in clear(), just before the table
    // that reads hitonce.
    m_h.hitOnce.destroy();
    m_h.hitOnce.setInt((m_h.attr & ThrowBits) ? 1 : 0);
    static const Key middle[] = {
        {"hitonce", "i", &MHitDefController::hitOnce},
        {"ground.slidetime", "i", &MHitDefController::groundSlideTime},
        {"ground.hittime", "i", &MHitDefController::groundHitTime},
        {"air.hittime", "i", &MHitDefController::airHitTime}, {"air.juggle", "i", &MHitDefController::airJuggle},
        {"p2sprpriority", "i", &MHitDefController::p2SprPriority}, {"p1facing", "i", &MHitDefController::p1Facing},
        {"p1getp2facing", "i", &MHitDefController::p1GetP2Facing}, {"p2facing", "i", &MHitDefController::p2Facing}};
    for (const Key& key : middle) {
        if (!single(key.key, key.type, m_h.*key.field))
            return false;
    }
    const char* ground = value("ground.velocity");
    const char* air = value("air.velocity");
    if ((ground && !parseVelocity(m_info, ground, m_h.groundVelocity[0], m_h.groundVelocity[1]))
        || (air && !parseVelocity(m_info, air, m_h.airVelocity[0], m_h.airVelocity[1])))
        return false;
    if (!sound("hitsound", m_h.hitSound, m_h.hitSoundCommon) || !sound("guardsound", m_h.guardSound, m_h.guardSoundCommon)
        || !spark("sparkno", m_h.sparkNo, m_h.sparkNoOwn) || !spark("guard.sparkno", m_h.guardSparkNo, m_h.guardSparkNoOwn)
        || !single("sparkfacing", "i", m_h.sparkFacing) || !single("p1stateno", "i", m_h.p1StateNo))
        return false;
    // Sending the opponent to a state makes p2getp1state default to 1. The key itself is in the
    // last table, so it can still turn this off.
    if (value("p2stateno")) {
        if (!single("p2stateno", "i", m_h.p2StateNo))
            return false;
        m_h.p2GetP1State.destroy();
        m_h.p2GetP1State.setInt(1);
    }
    // Recorded separately because the value alone cannot tell an absent key from "forcestand = 0".
    m_h.forceStandGiven = value("forcestand") != nullptr;
    if (!single("forcestand", "i", m_h.forceStand) || !derivedVelocities())
        return false;
    if (!single("fall", "i", m_h.fall))
        return false;
    // fall also sets the default for air.fall, which the table below may then replace.
    if (value("fall"))
        copyScope(m_h.airFall, m_h.fall);
    static const Key late[] = {
        {"air.fall", "i", &MHitDefController::airFall}, {"p2getp1state", "i", &MHitDefController::p2GetP1State},
        {"forcenofall", "i", &MHitDefController::forceNoFall}, {"fall.damage", "i", &MHitDefController::fallDamage},
        {"fall.xvelocity", "f", &MHitDefController::fallXVelocity},
        {"fall.yvelocity", "f", &MHitDefController::fallYVelocity},
        {"fall.recover", "i", &MHitDefController::fallRecover},
        {"fall.recovertime", "i", &MHitDefController::fallRecoverTime}, {"yaccel", "f", &MHitDefController::yAccel},
        {"down.bounce", "i", &MHitDefController::downBounce}, {"down.hittime", "i", &MHitDefController::downHitTime},
        {"guard.dist", "i", &MHitDefController::guardDist}};
    for (const Key& key : late) {
        if (!single(key.key, key.type, m_h.*key.field))
            return false;
    }
    return types() && parsePalFX(m_info, m_file, &m_h.palFX, true)
        && parseEnvShake(m_info, m_file, &m_h.hitShake, "envshake.")
        && parseEnvShake(m_info, m_file, &m_h.fallShake, "fall.envshake.");
}

// One component: "n" (not given) or a float expression; p is left after it.
bool velocityPart(MExecContextInfo* info, const char*& p, MInstructionScope& scope)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    // The letter counts as "not given" only when a space, a comma or the end follows, so that an
    // expression starting with n, such as "numhelper", still goes to the compiler.
    if ((*p == 'n' || *p == 'N') && (p[1] == ' ' || p[1] == ',' || p[1] == 0)) {
        scope.destroy();
        scope.setUnsetFloat();
        ++p;
        return true;
    }
    // The expression is compiled into a local scope, so a failure leaves the old component as it
    // was.
    MInstructionScope compiled = MInstructionScope::ofInt(-1);
    if (!parseExpressionScope(info, p, compiled, &p, ExpressionFloat))
        return false;
    scope.destroy();
    scope = compiled;
    return true;
}

} // namespace

// Sets the defaults without releasing anything: the record is overwritten as raw memory, so one
// already in use must go through destroyHitDef first. The zeroing covers the plain fields and the
// nested records, then each scope becomes int 0, and only what differs from 0 is set after that.
void MHitDefController::clear(const MExecContextInfo* info)
{
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    forEachScope(*this, [](MInstructionScope& scope) { scope.setInt(0); });
    affectTeam = 2;
    kill.setInt(1);
    guardKill.setInt(1);
    fallKill.setInt(1);
    numHits.setInt(1);
    hitSound[0].setInt(-1);
    hitSoundCommon = true;
    guardSound[0].setInt(-1);
    guardSoundCommon = true;
    // In the bits of flagLetters this is H, L, A and F (4 + 8 + 16 + 32), without the 2 that
    // function starts from.
    hitFlag = 60;
    priority.setInt(4);
    p1StateNo.setInt(-1);
    p2StateNo.setInt(-1);
    p1SprPriority.setInt(1);
    fallXVelocity.setUnsetFloat();
    const double width = info ? info->coordinateWidth : 320.0;
    // The default scales with the character's coordinate width: -4.5 at 320, -9 at 640. Without an
    // info 320 is assumed.
    fallYVelocity.setFloat(float(-4.5 * (width / 320.0)));
    fallRecover.setInt(1);
    fallRecoverTime.setInt(4);
    sparkNo.setInt(-2);
    guardSparkNo.setInt(-2);
    sparkFacing.setInt(1);
    for (MInstructionScope* dist : {minDist, maxDist}) {
        dist[0].setInt(-1025);
        dist[1].setInt(-1025);
    }
    groundType = 1;
    airType = 1;
    airHitTime.setInt(20);
    groundVelocity[0].setFloat(0.0f);
    groundVelocity[1].setFloat(0.0f);
    airVelocity[0].setFloat(0.0f);
    airVelocity[1].setFloat(0.0f);
    downHitTime.setInt(20);
    // Not given: the executor keeps the player's guard distance (attack.dist).
    guardDist.setInt(-1);
    yAccel.setUnsetFloat();
}

// Reads "x" or "x, y", where either part may be "n". If y is left out, its scope keeps its value.
// Anything after the last part is a failure, though x and y may already have been replaced by
// then.
bool parseVelocity(MExecContextInfo* info, const char* text, MInstructionScope& x, MInstructionScope& y)
{
    const char* p = text;
    if (!velocityPart(info, p, x))
        return false;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == ',') {
        ++p;
        if (!velocityPart(info, p, y))
            return false;
        while (*p == ' ' || *p == '\t')
            ++p;
    }
    return *p == 0;
}

// The record must have been cleared, since reading destroys old scopes before it replaces them.
// After a failure it still holds scopes to release.
bool parseHitDef(MExecContextInfo* info, MTextFile* file, MHitDefController* hitDef)
{
    HitDefReader reader(info, file, *hitDef);
    return reader.read();
}

bool parseReversalDef(MExecContextInfo* info, MTextFile* file, MHitDefController* hitDef)
{
    // reversal.attr is the one key that must be present; a missing and an invalid one get
    // different messages. The rest of the section is then read as an ordinary HitDef, whose own
    // attr stays optional.
    const char* attr = file->parameterValue("reversal.attr");
    if (!attr) {
        stateError("Missing reversal.attr parameter\n");
        return false;
    }
    hitDef->reversalAttr = parseHitDefAttr(attr, nullptr);
    if (hitDef->reversalAttr == -1) {
        stateError("Invalid reversal.attr: %s\n", attr);
        return false;
    }
    return parseHitDef(info, file, hitDef);
}

void destroyHitDef(MHitDefController* hitDef)
{
    // The nested records are released by their own functions, as forEachScope covers only the
    // scopes held directly.
    forEachScope(*hitDef, [](MInstructionScope& scope) { scope.destroy(); });
    destroyPalFX(&hitDef->palFX);
    destroyEnvShake(&hitDef->hitShake);
    destroyEnvShake(&hitDef->fallShake);
}

} // namespace Engine
