/*
 * Compiles the text of one trigger reference, such as "enemy(1), vel x", into argument tokens
 * followed by one token that points to an MTrigger record. parseTrigger makes a TriggerBuilder for
 * the call, and its build method works strictly from left to right: name, optional redirection,
 * table lookup, arguments, the form peculiar to the trigger, then a trailing comparison. Each step
 * advances the text pointer for the next one and fills the same record. The builder owns whatever
 * it has gathered until build copies it out, so a step may fail at any point by returning false.
 * Argument expressions go through parseArguments, or through parseExpressionScope where a scope of
 * their own is needed.
 */
#include "triggercompiler.h"

#include "engine/states/expressioncompiler.h"
#include "engine/states/hitattributes.h"
#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mstatebindings.h"
#include "engine/states/mtrigger.h"
#include "engine/states/triggertables.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Engine {

namespace {

constexpr int NameSize = 64;
// Counts tokens, not arguments: the arguments of one call share this room.
constexpr int ArgumentCapacity = 128;

// The cast matters because isalnum is undefined for negative char values, which bytes above 127
// can be.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void skipSpace(const char*& p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

// At most 63 name characters, lower-cased; the rest of a longer name stays in the text.
void readTriggerName(const char*& p, char* name)
{
    int n = 0;
    while (isNameChar(*p) && n < NameSize - 1)
        name[n++] = char(std::tolower(static_cast<unsigned char>(*p++)));
    // Text that starts with another character leaves an empty name, which matches no table row and
    // no prefix.
    name[n] = 0;
}

// The result is the keyword's position plus one, so "parent" gives 1 and "bg" gives 9. The order
// must follow the Redir constants, since readRedirection compares the result with them.
int redirectionKind(const char* name)
{
    static const char* const keywords[] = {"parent", "root", "helper", "target", "partner",
                                           "enemy", "enemynear", "playerid", "bg"};
    for (int i = 0; i < 9; ++i) {
        if (std::strcmp(name, keywords[i]) == 0)
            return i + 1;
    }
    return RedirNone;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Ids of the triggers that need an axis letter after them, such as pos (4), vel (6) and hitvel
// (103). bgdist (355) first takes an argument in parentheses and then the letter.
bool isPositionLike(int id)
{
    switch (id) {
    case 4: case 5: case 6: case 8: case 9: case 21: case 103: case 203: case 204: case 355:
        return true;
    default:
        return false;
    }
}

bool isProjectileContact(int id) { return id == TrigProjHit || id == TrigProjGuarded || id == TrigProjContact; }

// Tells whether the z axis may be used: versions from Version10 up to, but not including,
// VersionVel lack it.
bool olderThan10OrVel(unsigned version) { return version < Version10 || version >= VersionVel; }

// The record under construction with everything it owns so far; released unless taken.
class TriggerBuilder
{
public:
    explicit TriggerBuilder(MExecContextInfo* info) : m_info(info)
    {
        // The zero fill gives later steps their defaults, for example comparison and selector. It
        // must come before setInt, which it would otherwise wipe out.
        std::memset(static_cast<void*>(&m_trigger), 0, sizeof m_trigger);
        m_trigger.redirectionArgument.setInt(0);
    }
    // Releases what a failed build gathered. After a successful one the record is zeroed and the
    // token count is 0, so nothing that was handed over is released here.
    ~TriggerBuilder()
    {
        m_trigger.redirectionArgument.destroy();
        releaseData();
        // Of the argument tokens, those of kind TokenTrigger hold a reference that has to be given
        // back.
        for (int i = 0; i < m_argumentCount; ++i) {
            if (m_kinds[i] == TokenTrigger && m_values[i].trigger)
                m_values[i].trigger->release();
        }
    }
    int build(const char* p, MInstructionValue* values, unsigned char* kinds, int freeTokens, const char** end);

private:
    void releaseData();
    bool readRedirection(const char*& p, int kind);
    bool lookUpName();
    bool readArguments(const char*& p);
    bool readCallArguments(const char*& p, const char* format);
    bool readCond(const char*& p);
    bool readConstArgument(const char*& p);
    bool readStageVar(const char*& p);
    bool readSuffix();
    bool readForm(const char*& p);
    bool readEquality(const char*& p);
    bool readNumberAfterEqual(const char*& p, int& number);
    bool readCommand(const char*& p);
    bool readString(const char*& p);
    bool readTeamMode(const char*& p);
    bool readLetter(const char*& p, const char* letters, const int* codes);

    MExecContextInfo* m_info;
    // Built in place and later copied byte for byte into the allocated record.
    MTrigger m_trigger;
    // Kept after the lookup because readSuffix reads the end of the name and the error messages
    // quote it.
    char m_name[NameSize] = {};
    MInstructionValue m_values[ArgumentCapacity];
    unsigned char m_kinds[ArgumentCapacity];
    // Number of valid tokens in m_values and m_kinds; entries beyond it are not initialised.
    int m_argumentCount = 0;
};

// The data pointer has two meanings, and the id tells them apart: three scopes for TrigCond,
// otherwise the text copied by readString. The id must therefore be settled before data is set.
void TriggerBuilder::releaseData()
{
    if (!m_trigger.data)
        return;
    if (m_trigger.id == TrigCond) {
        for (int i = 0; i < 3; ++i)
            m_trigger.condScopes()[i].destroy();
    }
    MMemory::free(m_trigger.data);
    m_trigger.data = nullptr;
}

// Reads what follows a redirection keyword, up to and including the name of the redirected
// trigger. In "enemy(1), life" the scope for 1 becomes the argument and "life" replaces "enemy" in
// m_name. playerid and bg fail without an argument, while helper, target, partner, enemy and
// enemynear may omit it.
bool TriggerBuilder::readRedirection(const char*& p, int kind)
{
    m_trigger.redirection = kind;
    const bool needsArgument = kind == RedirPlayerId || kind == RedirBG;
    // These three default to -1; the other kinds keep the 0 set by the constructor.
    if (kind == RedirTarget || needsArgument)
        m_trigger.redirectionArgument.setInt(-1);
    // A parenthesis after parent or root is not consumed, so the comma test below rejects it.
    if (kind != RedirParent && kind != RedirRoot && *p == '(') {
        const char* stop = nullptr;
        MInstructionScope argument = MInstructionScope::ofInt(-1);
        if (!parseExpressionScope(m_info, p + 1, argument, &stop, ExpressionInt))
            return false;
        // Stored before the closing parenthesis is checked, so that the destructor releases the
        // scope if that check fails.
        m_trigger.redirectionArgument = argument;
        if (*stop != ')')
            return false;
        p = stop + 1;
    } else if (needsArgument) {
        return false;
    }
    skipSpace(p);
    if (*p != ',')
        return false;
    ++p;
    skipSpace(p);
    // The new name is not tested for a further keyword. "parent, root, life" thus fails in
    // lookUpName, because "root" is no trigger name.
    readTriggerName(p, m_name);
    skipSpace(p);
    return true;
}

// Exact names take precedence over prefixes. Otherwise "winperfect" would be read as "win" with an
// unknown suffix, and "projhittime" as "projhit".
bool TriggerBuilder::lookUpName()
{
    const MTriggerName* entry = findTriggerName(m_name);
    const MTriggerPrefix* prefix = entry ? nullptr : findTriggerPrefix(m_name);
    const int id = entry ? entry->id : prefix ? prefix->id : -1;
    if (id < 0) {
        stateError("Invalid trigger: %s\n", m_name);
        return false;
    }
    m_trigger.id = id;
    // Names found by prefix have no row of their own, so they get the integer result type and
    // selector 0; readSuffix sets the selector afterwards.
    m_trigger.resultType = entry ? entry->resultType : 1;
    m_trigger.selector = entry ? entry->selector : 0;
    const unsigned version = m_info ? m_info->version : 0;
    // A name newer than the character's version is reported, but compilation goes on.
    if (entry && entry->gate && version < entry->gate)
        stateNotice("Trigger not valid for mugenversion of character: %s\n", m_name);
    return true;
}

// "(" arguments ")" by the format, into the argument buffer.
bool TriggerBuilder::readCallArguments(const char*& p, const char* format)
{
    if (*p != '(')
        return false;
    const char* stop = nullptr;
    int tokens = 0;
    // One letter before the colon stands for one argument, so "nnn:)" wants three.
    const int wanted = int(std::strcspn(format, ":"));
    const int got = parseArguments(m_info, p + 1, format, &stop, m_kinds, m_values, &tokens, ArgumentCapacity);
    // Recorded before the check, so that a call with too few arguments still has its accepted
    // tokens released by the destructor.
    m_argumentCount = tokens;
    if (got != wanted || *stop != ')')
        return false;
    p = stop + 1;
    return true;
}

// Compiles the three parts of cond into separate scopes held by the record, whereas ifelse puts
// its arguments into the token list. cond therefore yields a single token.
bool TriggerBuilder::readCond(const char*& p)
{
    if (*p != '(')
        return false;
    auto* scopes = static_cast<MInstructionScope*>(MMemory::allocArray(3, sizeof(MInstructionScope)));
    if (!scopes)
        return false;
    // Attached to the record at once, so that releaseData frees the array when one of the parts
    // fails.
    m_trigger.data = scopes;
    m_trigger.operand = 3;
    const char* q = p + 1;
    for (int i = 0; i < 3; ++i) {
        const char* stop = nullptr;
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        if (!parseExpressionScope(m_info, q, scope, &stop, ExpressionAny))
            return false;
        scopes[i] = scope;
        skipSpace(stop);
        // The first two parts must end at a comma and the third at the closing parenthesis.
        if (*stop != (i < 2 ? ',' : ')'))
            return false;
        q = stop + 1;
    }
    p = q;
    return true;
}

// Resolves a name in parentheses while compiling. gethitvar and const store the table row as
// operand and take the result type from it, since their own rows in the name table carry 0.
// "const(size.height)" stores row 17 and the integer type. The remaining case, stageinfo, stores a
// selector.
bool TriggerBuilder::readConstArgument(const char*& p)
{
    char argument[256];
    const char* stop = nullptr;
    if (!parseConstArg(p, m_name, int(std::strlen(m_name)), argument, &stop))
        return false;
    if (m_trigger.id == TrigGetHitVar) {
        const int row = findHitVar(argument);
        // From Version10 on, the zoff row is treated as unknown even though the table contains it.
        const bool zoffHidden = row == HitVarZOff && m_info && m_info->version >= Version10;
        if (zoffHidden)
            stateVersionFault();
        if (row < 0 || zoffHidden) {
            stateError("Invalid varname %s in: %s\n", argument, m_name);
            return false;
        }
        m_trigger.operand = row;
        m_trigger.resultType = hitVar(row).resultType;
    } else if (m_trigger.id == TrigConst) {
        const int row = findConstant(argument);
        if (row < 0) {
            stateError("Invalid constname %s in: %s\n", argument, m_name);
            return false;
        }
        m_trigger.operand = row;
        m_trigger.resultType = constant(row).resultType;
    } else {
        static const char* const infos[] = {"info.name", "info.displayname", "info.author"};
        static const int selectors[] = {0, 1, 4};
        int found = -1;
        for (int i = 0; i < 3; ++i) {
            if (std::strcmp(argument, infos[i]) == 0)
                found = i;
        }
        if (found < 0) {
            stateError("Invalid varname %s in: %s\n", argument, m_name);
            return false;
        }
        m_trigger.selector = selectors[found];
    }
    p = stop;
    return true;
}

// Tries the argument as an info name first, then as a number. "stagevar(info.author)" turns into
// TrigStageInfo with selector 4. "stagevar(3)" matches no name and, as p has not moved, is read
// again as an expression, which needs VersionVel or later.
bool TriggerBuilder::readStageVar(const char*& p)
{
    char argument[256];
    const char* stop = nullptr;
    if (parseConstArg(p, m_name, int(std::strlen(m_name)), argument, &stop)) {
        static const char* const infos[] = {"info.name", "info.displayname", "info.author"};
        static const int selectors[] = {0, 1, 4};
        for (int i = 0; i < 3; ++i) {
            if (std::strcmp(argument, infos[i]) == 0) {
                m_trigger.id = TrigStageInfo;
                m_trigger.selector = selectors[i];
                p = stop;
                return true;
            }
        }
    }
    if (!m_info || m_info->version < VersionVel) {
        stateVersionFault();
        return false;
    }
    return readCallArguments(p, "n:)");
}

// Chooses the argument syntax by id and may replace the id by a more specific one, so the later
// steps must read m_trigger.id afresh.
bool TriggerBuilder::readArguments(const char*& p)
{
    const int id = m_trigger.id;
    switch (id) {
    case TrigIfElse:
        return readCallArguments(p, "nnn:)");
    case TrigLog:
        return readCallArguments(p, "nn:)");
    case TrigCond:
        return readCond(p);
    case TrigNumExplod:
    case TrigNumTarget:
    case TrigIsHelper:
    case TrigNumHelper:
        // The argument is optional here. Without it the plain id stays; with it the id changes to
        // the variant that takes one.
        if (*p != '(')
            return true;
        m_trigger.id = id == TrigNumExplod ? TrigNumExplodId
            : id == TrigNumTarget          ? TrigNumTargetId
            : id == TrigIsHelper           ? TrigIsHelperId
                                           : TrigNumHelperId;
        return readCallArguments(p, "n:)");
    case TrigGetHitVar:
    case TrigConst:
    case TrigStageInfo:
        return readConstArgument(p);
    case TrigStageVar:
        return readStageVar(p);
    default:
        // An id in this range means exactly one argument unless a case above handles it, for
        // example sin (320) or var (343). A new trigger given such an id gets this syntax without
        // further code.
        if (id >= 320 && id < 400)
            return readCallArguments(p, "n:)");
        return readSuffix();
    }
}

// The rest of a win, lose or projectile-contact name.
bool TriggerBuilder::readSuffix()
{
    const int id = m_trigger.id;
    if (id == TrigWin || id == TrigLose) {
        // The offsets are the prefix lengths: 3 for "win", 4 for "lose", and below 7 for "projhit"
        // and 11 for both "projguarded" and "projcontact".
        const char* rest = m_name + (id == TrigWin ? 3 : 4);
        if (!*rest)
            m_trigger.selector = -1;
        else if (startsWith(rest, "ko"))
            m_trigger.selector = 1;
        else if (startsWith(rest, "time"))
            m_trigger.selector = 3;
        else {
            stateError(id == TrigWin ? "Invalid win trigger: %s\n" : "Invalid lose trigger: %s\n", m_name);
            return false;
        }
    } else if (isProjectileContact(id)) {
        const char* rest = m_name + (id == TrigProjHit ? 7 : 11);
        // "projhit1200" gives selector 1200, and "projhit" without digits gives 0.
        m_trigger.selector = std::isdigit(static_cast<unsigned char>(*rest)) ? std::atoi(rest) : 0;
    }
    return true;
}

// Moves past the first "=" and records "!=".
bool TriggerBuilder::readEquality(const char*& p)
{
    // Searches all the remaining text, so the sign need not come next. With a plain "=" the
    // comparison keeps its initial zero.
    const char* equal = std::strchr(p, '=');
    if (!equal)
        return false;
    if (equal > p && equal[-1] == '!')
        m_trigger.comparison = CmpNotEqual;
    p = equal + 1;
    skipSpace(p);
    return true;
}

// Reads the unsigned number after the first "=" and swallows one comma behind it, which leaves p
// at the comparison that build reads next. From "= 2, >= 5" it returns 2 and stops before ">= 5".
// Without a sign p goes to the end of the text, where the digit test fails.
bool TriggerBuilder::readNumberAfterEqual(const char*& p, int& number)
{
    const char* equal = std::strchr(p, '=');
    p = equal ? equal + 1 : p + std::strlen(p);
    skipSpace(p);
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    number = std::atoi(p);
    while (std::isdigit(static_cast<unsigned char>(*p)))
        ++p;
    skipSpace(p);
    if (*p == ',')
        ++p;
    return true;
}

bool TriggerBuilder::readCommand(const char*& p)
{
    if (!readEquality(p) || *p != '"')
        return false;
    const char* close = std::strchr(p + 1, '"');
    // A missing closing quote ends in the same error as a label of more than 63 characters. The
    // limit leaves one byte of label for the terminator.
    const std::size_t length = close ? std::size_t(close - p - 1) : std::strlen(p + 1);
    char label[64];
    if (!close || length > 63) {
        std::snprintf(label, sizeof label, "%.63s", p + 1);
        stateError("Command label is too long: \"%s\". Maximum of 63 characters.\n", label);
        return false;
    }
    std::memcpy(label, p + 1, length);
    label[length] = 0;
    // The label is looked up in the case it was written in. Without an info there are no commands,
    // so it counts as undefined.
    const int number = m_info ? m_info->commandNumber(label) : -1;
    if (number < 0) {
        stateError("Undefined command label: \"%s\".\nIf not misspelling in CNS, check CMD\n", label);
        return false;
    }
    m_trigger.operand = number;
    p = close + 1;
    return true;
}

bool TriggerBuilder::readString(const char*& p)
{
    const char* close = nullptr;
    // close stays null when the sign, the opening quote or the closing quote is missing, so one
    // error covers the three cases.
    if (readEquality(p) && *p == '"')
        close = std::strchr(p + 1, '"');
    if (!close) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s",
                      "String trigger needs to be in the form trig = \"string value\".");
        return false;
    }
    const std::size_t length = std::size_t(close - p - 1);
    char* text = static_cast<char*>(MMemory::alloc(length + 1));
    if (!text)
        return false;
    std::memcpy(text, p + 1, length);
    text[length] = 0;
    // The record owns the copy from here on. An empty pair of quotes gives a valid string of
    // length 0.
    m_trigger.data = text;
    m_trigger.operand = 1;
    p = close + 1;
    return true;
}

bool TriggerBuilder::readTeamMode(const char*& p)
{
    if (!readEquality(p))
        return false;
    char word[64];
    int n = 0;
    // The word ends at white space, a comma or a closing parenthesis, so the mode can stand inside
    // a larger expression.
    while (*p && *p != ')' && *p != ',' && !std::isspace(static_cast<unsigned char>(*p)) && n < 63)
        word[n++] = char(std::tolower(static_cast<unsigned char>(*p++)));
    word[n] = 0;
    if (std::strcmp(word, "simul") == 0)
        m_trigger.operand = 1;
    else if (std::strcmp(word, "turns") == 0)
        m_trigger.operand = 3;
    else if (std::strcmp(word, "single") == 0)
        m_trigger.operand = 0;
    else {
        stateError("Invalid TeamMode %s in %s\n", word, m_name);
        return false;
    }
    return true;
}

// The position of the letter in letters selects the code, so both lists must run in parallel: "C"
// in "SCAL" is at index 1 and gives 2. p moves past that one letter.
bool TriggerBuilder::readLetter(const char*& p, const char* letters, const int* codes)
{
    if (!readEquality(p))
        return false;
    // The end of the text is tested first because strchr would find the terminator of letters, and
    // its index lies past the end of codes.
    const char* found = *p ? std::strchr(letters, std::toupper(static_cast<unsigned char>(*p))) : nullptr;
    if (!found)
        return false;
    m_trigger.operand = codes[found - letters];
    ++p;
    return true;
}

// Reads the part of the syntax that belongs to particular triggers. For the others it consumes
// nothing, so an operator behind them stays in the text for the caller.
bool TriggerBuilder::readForm(const char*& p)
{
    static const int stateTypes[] = {1, 2, 3, 4};
    static const int moveTypes[] = {0, 1, 2};
    const int id = m_trigger.id;
    if (isPositionLike(id)) {
        const char c = char(std::tolower(static_cast<unsigned char>(*p)));
        const bool zAllowed = olderThan10OrVel(m_info ? m_info->version : 0);
        if (c == 'z' && !zAllowed)
            stateVersionFault();
        if (c != 'x' && c != 'y' && !(c == 'z' && zAllowed))
            return false;
        // x, y and z become 0, 1 and 2.
        m_trigger.operand = c - 'x';
        ++p;
        return true;
    }
    int number = 0;
    switch (id) {
    case TrigAnimElem:
        if (!readNumberAfterEqual(p, number))
            return false;
        if (number < 1) {
            stateError("Anim must be > 0\n");
            return false;
        }
        // Elements are written from 1 and stored from 0: "animelem = 3" gives selector 2.
        m_trigger.selector = number - 1;
        return true;
    // In "timemod = 4, 1" the 4 goes into the selector and the 1 is read as the comparison by
    // build. Zero is refused.
    case TrigTimeMod:
        if (!readNumberAfterEqual(p, number) || number == 0)
            return false;
        m_trigger.selector = number;
        return true;
    case TrigProjHit:
    case TrigProjGuarded:
    case TrigProjContact:
        if (!readNumberAfterEqual(p, number))
            return false;
        // The selector already holds the number from the name. "projhit1200 = 1, < 10" ends up
        // with selector 1200, contactValue 1 and the comparison "less than 10".
        m_trigger.contactValue = number;
        return true;
    case TrigCommand:
        return readCommand(p);
    case TrigStateType:
    case TrigP2StateType:
        return readLetter(p, "SCAL", stateTypes);
    case TrigMoveType:
    case TrigP2MoveType:
        return readLetter(p, "IAH", moveTypes);
    case TrigHitDefAttr: {
        if (!readEquality(p))
            return false;
        const char* stop = p;
        m_trigger.operand = parseHitDefAttr(p, &stop);
        p = stop;
        return m_trigger.operand != -1;
    }
    case TrigTeamMode:
        return readTeamMode(p);
    default:
        if (m_trigger.isStringTrigger())
            return readString(p);
        return true;
    }
}

// Returns the number of tokens written, or 0 on failure; the output arrays and end are touched
// only once nothing can fail any more.
int TriggerBuilder::build(const char* p, MInstructionValue* values, unsigned char* kinds, int freeTokens,
                          const char** end)
{
    readTriggerName(p, m_name);
    skipSpace(p);
    const int kind = redirectionKind(m_name);
    if (kind != RedirNone && !readRedirection(p, kind))
        return 0;
    if (!lookUpName() || !readArguments(p))
        return 0;
    skipSpace(p);
    if (!readForm(p))
        return 0;
    skipSpace(p);
    const int id = m_trigger.id;
    // These triggers carry their comparison inside the record. It is required for timemod; for the
    // others a missing one means "= 0".
    if (id == TrigAnimElem || isProjectileContact(id) || id == TrigTimeMod) {
        const char* stop = p;
        if (parseTriggerConstOp(p, m_trigger, &stop)) {
            p = stop;
        } else if (id == TrigTimeMod) {
            return 0;
        } else {
            // parseTriggerConstOp may have stored a number before it failed, so the operands are
            // reset along with the comparison.
            m_trigger.comparison = CmpEqual;
            m_trigger.operand = 0;
            m_trigger.highOperand = 0;
            m_trigger.floatOperand = 0.0f;
            m_trigger.floatHighOperand = 0.0f;
        }
    }
    // One more token than the arguments is needed, for the trigger itself. Testing before the
    // allocation means there is no record to free here.
    if (m_argumentCount + 1 > freeTokens)
        return 0;
    auto* record = static_cast<MTrigger*>(MMemory::allocArray(1, sizeof(MTrigger)));
    if (!record)
        return 0;
    std::memcpy(static_cast<void*>(record), &m_trigger, sizeof m_trigger);
    // The byte copy moved ownership of data and the redirection argument to the record. Without
    // this zeroing the destructor would release them as well.
    std::memset(static_cast<void*>(&m_trigger), 0, sizeof m_trigger);
    std::memcpy(values, m_values, sizeof(MInstructionValue) * std::size_t(m_argumentCount));
    std::memcpy(kinds, m_kinds, std::size_t(m_argumentCount));
    const int count = m_argumentCount + 1;
    // The argument triggers now belong to the caller's arrays, so the destructor must not count
    // them any more.
    m_argumentCount = 0;
    values[count - 1].raw = 0;
    values[count - 1].trigger = record;
    kinds[count - 1] = TokenTrigger;
    if (end)
        *end = p;
    return count;
}

// Stores into the float or the integer pair according to resultType; high selects the upper bound.
// The field is written even when no number was found and false is returned.
bool readComparisonNumber(const char*& p, MTrigger& trigger, bool high)
{
    char* stop = nullptr;
    if (trigger.resultType == 2) {
        const float value = strToReal32(p, &stop);
        (high ? trigger.floatHighOperand : trigger.floatOperand) = value;
    } else {
        const long value = std::strtol(p, &stop, 10);
        (high ? trigger.highOperand : trigger.operand) = int(value);
    }
    if (!stop || stop == p)
        return false;
    p = stop;
    return true;
}

// A minus counts even when no digit follows; readComparisonNumber then fails on it.
bool isNumberStart(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '-'; }

} // namespace

int parseTrigger(MExecContextInfo* info, const char* text, MInstructionValue* values, unsigned char* kinds,
                 int freeTokens, const char** end)
{
    TriggerBuilder builder(info);
    return builder.build(text, values, kinds, freeTokens, end);
}

// Each letter of format before the colon gives the type of one argument, and the character after
// the colon must follow the last one. Without a colon anything may follow it. Fewer arguments than
// letters is no error here, so the caller has to compare the result.
int parseArguments(MExecContextInfo* info, const char* text, const char* format, const char** end,
                   unsigned char* kinds, MInstructionValue* values, int* tokenCount, int capacity)
{
    int letters = 0;
    while (format[letters] && format[letters] != ':')
        ++letters;
    const char closing = format[letters] == ':' ? format[letters + 1] : 0;
    int written = 0;
    int accepted = 0;
    const char* p = text;
    for (int i = 0; i < letters; ++i) {
        const char* stop = p;
        const int tokens = parseExpression(info, p, values + written, kinds + written, capacity - written, &stop,
                                           expressionTypeOfLetter(format[i], "argument"));
        if (tokens == 0)
            break;
        const bool last = i == letters - 1;
        const bool followed = last ? (!closing || *stop == closing) : *stop == ',';
        // The tokens of this argument are not counted in written, so the caller never learns of
        // them and their triggers must be released here.
        if (!followed) {
            for (int t = written; t < written + tokens; ++t) {
                if (kinds[t] == TokenTrigger)
                    values[t].trigger->release();
            }
            break;
        }
        written += tokens;
        ++accepted;
        // A comma is skipped, but the closing character stays in the text for the caller to check.
        p = last ? stop : stop + 1;
    }
    skipSpace(p);
    if (end)
        *end = p;
    *tokenCount = written;
    return accepted;
}

int parseConstArg(const char* text, const char* triggerName, int nameLength, char* buffer, const char** end)
{
    (void)nameLength;
    const char* p = text;
    if (*p != '(') {
        stateError("Need to specify %s(varname): %s\n", triggerName, text);
        return 0;
    }
    ++p;
    skipSpace(p);
    int n = 0;
    // Dots are allowed for names like "fall.envshake.time". A name of more than 255 characters
    // stops early and then fails the test for the closing parenthesis.
    while ((isNameChar(*p) || *p == '.') && n < 255)
        buffer[n++] = char(std::tolower(static_cast<unsigned char>(*p++)));
    buffer[n] = 0;
    skipSpace(p);
    if (*p != ')') {
        stateError("Missing closing parenthesis: %s\n", text);
        return 0;
    }
    if (end)
        *end = p + 1;
    return n;
}

bool parseTriggerConstOp(const char* text, MTrigger& trigger, const char** end)
{
    const char* p = text;
    if (!*p)
        return false;
    // A bare interval reads as "=" followed by it.
    const bool implicitEqual = isNumberStart(*p) || *p == '(' || *p == '[';
    const char op = implicitEqual ? '=' : *p;
    const char second = implicitEqual ? 0 : p[1];
    char opening = 0;
    // Skips the operator, spaces and bracket up to the first number. A bracket counts as the start
    // of an interval only after "=", written or implied.
    while (*p && !isNumberStart(*p)) {
        if (op == '=' && (*p == '(' || *p == '['))
            opening = *p;
        ++p;
    }
    if (!*p)
        return false;
    int comparison;
    switch (op) {
    case '!':
        if (second != '=')
            return false;
        comparison = CmpNotEqual;
        break;
    case '<':
        comparison = second == '=' ? CmpLessEqual : CmpLess;
        break;
    case '>':
        comparison = second == '=' ? CmpGreaterEqual : CmpGreater;
        break;
    case '=':
        comparison = CmpEqual;
        break;
    default:
        return false;
    }
    // From here on a failure can leave changed operands in the trigger, while comparison is
    // written only on success.
    if (!readComparisonNumber(p, trigger, false))
        return false;
    if (opening) {
        p = std::strchr(p, ',');
        if (!p)
            return false;
        while (*p && !isNumberStart(*p))
            ++p;
        if (!*p || !readComparisonNumber(p, trigger, true))
            return false;
        const char* bracket = std::strpbrk(p, ")]");
        if (!bracket)
            return false;
        const bool closedHigh = *bracket == ']';
        // The two brackets together choose the comparison: "= [2,5)" stores 2 and 5 with
        // CmpClosedOpen.
        comparison = opening == '(' ? (closedHigh ? CmpOpenClosed : CmpOpen) : (closedHigh ? CmpClosed : CmpClosedOpen);
        p = bracket + 1;
    }
    trigger.comparison = comparison;
    if (end)
        *end = p;
    return true;
}

} // namespace Engine
