/*
 * Compiles expression texts into postfix programs, each an array of cells with a parallel array of
 * token kinds. Each nesting level has its own ExpressionParser: scan reads tokens, operators wait
 * on a stack until one that binds less tightly arrives, and run empties the stack, checks the
 * result and hands it to the caller. Inner expressions come back through parseExpression, with
 * s_nesting counting the depth. A trigger cell has one owner at a time, so failure paths release
 * what they hold and a hand-over must not. The remaining functions store, clone and scale finished
 * programs.
 */
#include "expressioncompiler.h"

#include "engine/states/mexeccontextinfo.h"
#include "engine/states/mtrigger.h"
#include "engine/states/triggercompiler.h"
#include "engine/support/criticalerror.h"
#include "engine/support/mmemory.h"
#include "engine/support/mstring.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Engine {

namespace {

// The most tokens a program can have. Each nesting level puts arrays of this size on the call
// stack, which is one more reason for the nesting limit.
constexpr int BufferSize = 128;
constexpr int OperatorStackSize = 64;
// Parentheses, intervals and trigger arguments nest by recursion; deeper texts fail.
constexpr int MaxNesting = 64;

// Indexed by the operator number minus 1, so the order has to follow the operator enum. A higher
// number binds tighter.
const int s_precedence[35] = {9, 9, 11, 11, 11, 11, 10, 10, 10, 10, 3,  1,  15, 2, 14, 7, 5, 6,
                              15, 8, 8, 8, 8, 8, 8, 15, 12, 12, 13, 13, 13, 16, 16, 4, 4};

// The operator must not be 0, the value for "none", as that would read in front of the table.
int precedence(int op) { return s_precedence[op - 1]; }

// These take one operand, which comes after them; pushOperator and checkDepth both treat them
// apart from the binary ones.
bool isPrefix(int op) { return op == OpNot || op == OpNegate || op == OpBitNot; }

int s_nesting = 0;

// Counts a level for as long as the object lives, so early returns lower the count too. With the
// limit at 64, the 65th nested call is the first one refused.
struct NestingGuard
{
    NestingGuard() { ++s_nesting; }
    ~NestingGuard() { --s_nesting; }
    bool tooDeep() const { return s_nesting > MaxNesting; }
};

// The kind of the token read last. It decides whether "-" is a sign or a subtraction, whether "["
// may open an interval and whether ":=" has a variable before it.
enum TokenClass { ClassStart, ClassNumber, ClassOperator, ClassTrigger, ClassGroup, ClassInterval };

void releaseTriggers(MInstructionValue* values, const unsigned char* kinds, int count)
{
    for (int i = 0; i < count; ++i) {
        // The kind has to be tested first, because the cells of other tokens hold numbers where
        // this one holds a pointer.
        if (kinds[i] == TokenTrigger && values[i].trigger)
            values[i].trigger->release();
    }
}

void skipSpace(const char*& p)
{
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
}

// The operator written at p (two-character spellings first), or 0; length receives its size.
int readOperator(const char* p, int& length)
{
    struct Spelling
    {
        const char* text;
        int op;
    };
    // The first match wins, so the order matters: with ">" ahead of ">=", the text ">=" would be
    // read as ">" followed by "=".
    static const Spelling spellings[] = {
        {"!=", OpNotEqual}, {"&&", OpAnd},        {"**", OpPower},     {"^^", OpXor},     {"||", OpOr},
        {">=", OpGreaterEqual}, {"<=", OpLessEqual}, {":=", OpAssignVar}, {"<<", OpShiftLeft}, {">>", OpShiftRight},
        {"=", OpEqual},     {">", OpGreater},     {"<", OpLess},       {"!", OpNot},      {"&", OpBitAnd},
        {"|", OpBitOr},     {"^", OpBitXor},      {"~", OpBitNot},     {"+", OpAdd},      {"-", OpSubtract},
        {"*", OpMultiply},  {"/", OpDivide},      {"%", OpModulo}};
    for (const Spelling& spelling : spellings) {
        const int n = int(std::strlen(spelling.text));
        if (std::strncmp(p, spelling.text, std::size_t(n)) == 0) {
            length = n;
            return spelling.op;
        }
    }
    return 0;
}

// Gives the assignment that belongs to a variable trigger, or 0 if it cannot be assigned. A
// redirected variable counts as not assignable.
int assignmentFor(const MTrigger& trigger)
{
    if (trigger.redirection != RedirNone)
        return 0;
    switch (trigger.id) {
    case TrigVar:
        return OpAssignVar;
    case TrigFVar:
        return OpAssignFVar;
    case TrigStageVar:
        return OpAssignStageVar;
    case TrigStageFVar:
        return OpAssignStageFVar;
    case TrigGameVar:
        return OpAssignGameVar;
    case TrigGameFVar:
        return OpAssignGameFVar;
    default:
        return 0;
    }
}

// Whether the finished program leaves exactly one value.
bool checkDepth(const MInstructionValue* values, const unsigned char* kinds, int count)
{
    // Plays the program through with a count in place of the values: "1 + 2 * 3" compiles to 1 2 3
    // * + and the depth goes 1, 2, 3, 2, 1.
    int depth = 0;
    for (int i = 0; i < count; ++i) {
        switch (kinds[i]) {
        case TokenInt:
        case TokenFloat:
            ++depth;
            break;
        case TokenTrigger: {
            const int arguments = MTrigger::argumentCount(values[i].trigger->id);
            if (depth < arguments)
                return false;
            // The arguments are taken off and one result is put on: no arguments raise the depth
            // by 1, two lower it by 1.
            depth += 1 - arguments;
            break;
        }
        case TokenOperator: {
            const int op = values[i].i;
            if (op >= OpIntervalOpen && op <= OpIntervalClosed) {
                // An interval uses three values, the tested one and both bounds, and works
                // together with the comparison token right after it. "x = [1,3]" is stored as x 1
                // 3, the interval and then "=". The depth goes from 3 to 1, and ++i steps over the
                // comparison.
                if (depth < 3 || i + 1 >= count)
                    return false;
                depth -= 2;
                ++i;
            } else if (isPrefix(op)) {
                if (depth < 1)
                    return false;
            } else if (op >= 1 && op <= OpShiftRight && op != OpOpenParen && op != OpCloseParen) {
                if (depth < 2)
                    return false;
                --depth;
            } else {
                return false;
            }
            break;
        }
        default:
            return false;
        }
    }
    // More than one value means that an operator was lacking, as when a trigger name follows a
    // number directly.
    return depth == 1;
}

// One level of the shunting-yard compiler over local arrays.
class ExpressionParser
{
public:
    // The smaller of the caller's room and the parser's own arrays is the limit, so the final copy
    // in run fits on both sides.
    ExpressionParser(MExecContextInfo* info, const char* text, int capacity)
        : m_info(info), m_text(text), m_capacity(capacity < BufferSize ? capacity : BufferSize)
    {
    }
    // Releases the triggers of an unfinished program. After a success run has set m_count to 0 and
    // nothing is left to release.
    ~ExpressionParser() { releaseTriggers(m_values, m_kinds, m_count); }

    // The tokens, moved to the caller's arrays; 0 on failure.
    int run(MInstructionValue* values, unsigned char* kinds, const char** end, ExpressionType type);

private:
    bool scan(const char*& p);
    bool readNumber(const char*& p);
    bool openGroup(const char*& p);
    bool interval(const char*& p, char opening, const MInstructionValue* lowValues, const unsigned char* lowKinds,
                  int lowCount);
    bool readOperatorToken(const char*& p);
    bool readTrigger(const char*& p);
    bool assignment(int& op);
    bool pushOperator(int op);
    void popOperator();
    bool append(const MInstructionValue* values, const unsigned char* kinds, int count);
    bool appendToken(MInstructionValue value, unsigned char kind);
    // False with the reason in the last-error text: the output is full.
    static bool overflow();
    bool checkType(ExpressionType type);

    MExecContextInfo* m_info;
    const char* m_text;
    int m_capacity;
    MInstructionValue m_values[BufferSize];
    unsigned char m_kinds[BufferSize];
    // Never above the capacity: the destructor releases exactly the triggers written.
    int m_count = 0;
    // An operator found the output full; the compilation fails.
    bool m_overflow = false;
    int m_operators[OperatorStackSize];
    int m_operatorCount = 0;
    TokenClass m_previous = ClassStart;
    // The index of the last trigger token in the output, or -1. assignment compares it with the
    // end of the output.
    int m_lastTrigger = -1;
};

bool ExpressionParser::appendToken(MInstructionValue value, unsigned char kind)
{
    if (m_count >= m_capacity)
        return overflow();
    m_values[m_count] = value;
    m_kinds[m_count] = kind;
    ++m_count;
    return true;
}

// Copies everything or nothing. The cells are copied bit by bit, so on success their triggers
// belong to this parser; on false they are still the caller's.
bool ExpressionParser::append(const MInstructionValue* values, const unsigned char* kinds, int count)
{
    if (m_count + count > m_capacity)
        return overflow();
    std::memcpy(m_values + m_count, values, sizeof(MInstructionValue) * std::size_t(count));
    std::memcpy(m_kinds + m_count, kinds, std::size_t(count));
    m_count += count;
    return true;
}

bool ExpressionParser::overflow()
{
    std::snprintf(g_lastError, sizeof g_lastError, "%s", "Overabundance.");
    return false;
}

// Needs a waiting operator. It returns nothing, so a full output is noted in m_overflow, which
// callers have to look at afterwards.
void ExpressionParser::popOperator()
{
    MInstructionValue cell;
    cell.raw = 0;
    cell.i = m_operators[--m_operatorCount];
    if (!appendToken(cell, TokenOperator))
        m_overflow = true;
}

bool ExpressionParser::pushOperator(int op)
{
    const bool binary = !isPrefix(op);
    while (m_operatorCount > 0) {
        const int top = precedence(m_operators[m_operatorCount - 1]);
        // At equal precedence a binary operator sends the waiting one out first: "8 - 3 - 2"
        // becomes 8 3 - 2 - and gives 3. A prefix operator such as the second in "!!x" leaves the
        // first waiting, since its operand is still to come.
        if (!(top > precedence(op) || (top == precedence(op) && binary)))
            break;
        popOperator();
        if (m_overflow)
            return false;
    }
    // A typo in a character's file fails its line, as every other syntax error does.
    if (m_operatorCount >= OperatorStackSize) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Parser stack overflow error");
        return false;
    }
    m_operators[m_operatorCount++] = op;
    return true;
}

// A leading minus belongs to the literal here; scan comes this way only where no value stands
// before it.
bool ExpressionParser::readNumber(const char*& p)
{
    const char* start = p;
    const char* q = p;
    if (*q == '-')
        ++q;
    // Unsigned, so that too many digits wrap around in a defined way: "4294967297" becomes 1.
    std::uint32_t integer = 0;
    while (std::isdigit(static_cast<unsigned char>(*q)))
        integer = integer * 10u + std::uint32_t(*q++ - '0');
    MInstructionValue cell;
    cell.raw = 0;
    unsigned char kind = TokenInt;
    // The dot alone makes it a float, as the digits after it may be absent: "2." is the float 2.
    if (*q == '.') {
        ++q;
        while (std::isdigit(static_cast<unsigned char>(*q)))
            ++q;
        // Only the digits: there is no exponent, so "1.5e3" leaves "e3" to fail as a trigger.
        cell.f = strToReal32(std::string(start, q).c_str(), nullptr);
        kind = TokenFloat;
    } else {
        // Negating as unsigned lets "-2147483648" come out exactly, though its digits alone exceed
        // the largest int.
        cell.i = int(start[0] == '-' ? 0u - integer : integer);
    }
    p = q;
    m_previous = ClassNumber;
    return appendToken(cell, kind);
}

// A parenthesis opens either a group or an interval that excludes its low bound, as in "x =
// (1,5]". Which one is known only after the first inner expression is compiled: ")" ends a group,
// a comma starts the high bound.
bool ExpressionParser::openGroup(const char*& p)
{
    if (m_previous == ClassNumber)
        return false;
    MInstructionValue values[BufferSize];
    unsigned char kinds[BufferSize];
    const char* stop = nullptr;
    // Passes on only the room that is left, so an inner program that would not fit fails while it
    // is being compiled.
    const int count = parseExpression(m_info, p + 1, values, kinds, m_capacity - m_count, &stop, ExpressionAny);
    if (count == 0)
        return false;
    if (*stop == ')') {
        if (!append(values, kinds, count)) {
            releaseTriggers(values, kinds, count);
            return false;
        }
        p = stop + 1;
        m_previous = ClassGroup;
        return true;
    }
    if (*stop == ',') {
        p = stop + 1;
        // On success interval has taken over the low bound's triggers; on failure they are still
        // owned here and are released below.
        if (interval(p, '(', values, kinds, count))
            return true;
    }
    releaseTriggers(values, kinds, count);
    return false;
}

// p stands after the comma; the low bound is compiled. On success the bounds are owned here.
bool ExpressionParser::interval(const char*& p, char opening, const MInstructionValue* lowValues,
                                const unsigned char* lowKinds, int lowCount)
{
    MInstructionValue values[BufferSize];
    unsigned char kinds[BufferSize];
    const char* stop = nullptr;
    const int count = parseExpression(m_info, p, values, kinds, BufferSize, &stop, ExpressionAny);
    if (count == 0)
        return false;
    const char closing = *stop;
    // At the end of the text there is no closing character to step over, and moving on would leave
    // the string.
    const char* after = stop + (closing ? 1 : 0);
    skipSpace(after);
    const int top = m_operatorCount > 0 ? m_operators[m_operatorCount - 1] : 0;
    // An interval needs a closing bracket, "=" or "!=" as the operator waiting on top, and the end
    // of the text or ")" behind it. "x > [1,3]" is refused here.
    const bool placed = (closing == ')' || closing == ']') && (*after == 0 || *after == ')')
        && (top == OpEqual || top == OpNotEqual) && !(opening == '(' && m_previous == ClassInterval);
    if (!placed) {
        releaseTriggers(values, kinds, count);
        return false;
    }
    while (m_operatorCount > 0 && precedence(m_operators[m_operatorCount - 1]) >= 10)
        popOperator();
    MInstructionValue op;
    op.raw = 0;
    // The two brackets choose the operator independently, a round one excluding its bound: "[1,5)"
    // gives OpIntervalClosedOpen.
    op.i = opening == '(' ? (closing == ')' ? OpIntervalOpen : OpIntervalOpenClosed)
                          : (closing == ')' ? OpIntervalClosedOpen : OpIntervalClosed);
    // The room for both bounds and the operator is checked in one go, so the three appends below
    // cannot fail. A failure between them would leave the low bound with two owners.
    if (m_overflow || m_count + lowCount + count + 1 > m_capacity) {
        releaseTriggers(values, kinds, count);
        return false;
    }
    append(lowValues, lowKinds, lowCount);
    append(values, kinds, count);
    appendToken(op, TokenOperator);
    p = stop + 1;
    m_previous = ClassInterval;
    return true;
}

// Turns the variable just read into the target of a write. "var(3) := 5" has so far produced 3 and
// var; the var token is dropped, its index 3 stays as an operand, and the assignment operator
// follows after the 5.
bool ExpressionParser::assignment(int& op)
{
    if (m_previous != ClassTrigger || m_lastTrigger != m_count - 1)
        return false;
    MTrigger* trigger = m_values[m_lastTrigger].trigger;
    op = assignmentFor(*trigger);
    if (op == 0)
        return false;
    // A waiting operator that binds tighter than 8 would take the variable as its operand, so the
    // assignment is refused, waiting assignments excepted.
    for (int i = 0; i < m_operatorCount; ++i) {
        const int pending = m_operators[i];
        if (precedence(pending) > 8 && !(pending >= OpAssignVar && pending <= OpAssignGameFVar))
            return false;
    }
    // Released and dropped from the count together; were the token still counted, the destructor
    // would release the trigger again.
    trigger->release();
    --m_count;
    m_lastTrigger = -1;
    return true;
}

bool ExpressionParser::readOperatorToken(const char*& p)
{
    int length = 0;
    int op = readOperator(p, length);
    if (op == 0)
        return false;
    const bool afterOperand = m_previous != ClassStart && m_previous != ClassOperator;
    // Without an operand before it the minus is a sign: "-x" negates, "a - x" subtracts. Any other
    // binary operator in that place fails.
    if (op == OpSubtract && !afterOperand)
        op = OpNegate;
    if (!afterOperand && !isPrefix(op))
        return false;
    // readOperator reports OpAssignVar for each ":=", and assignment replaces it with the operator
    // for the kind of variable before it.
    if (op == OpAssignVar && !assignment(op))
        return false;
    // The shifts are refused for a version below this bound; without an info there is no version
    // to test and they are accepted.
    if ((op == OpShiftLeft || op == OpShiftRight) && m_info && m_info->version < 0xE0000000u)
        return false;
    if (!pushOperator(op))
        return false;
    p += length;
    m_previous = ClassOperator;
    return true;
}

bool ExpressionParser::readTrigger(const char*& p)
{
    if (m_count >= m_capacity) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Overabundance.");
        return false;
    }
    const char* end = p;
    // Compiled straight into the free end of the output. m_count rises only on success, so a
    // failed attempt leaves nothing for the destructor to release.
    const int written = parseTrigger(m_info, p, m_values + m_count, m_kinds + m_count, m_capacity - m_count, &end);
    if (written == 0) {
        std::snprintf(g_lastError, sizeof g_lastError, "Died parsing %.480s", m_text);
        return false;
    }
    m_count += written;
    // The trigger's own token comes after those of its arguments, as checkDepth also expects, so
    // it is the last one written.
    m_lastTrigger = m_count - 1;
    m_previous = ClassTrigger;
    p = end;
    return true;
}

// Reads tokens until the end of the text, a comma or a closing bracket, and leaves p on that
// character. Whether it is allowed there is for the caller to judge.
bool ExpressionParser::scan(const char*& p)
{
    for (;;) {
        skipSpace(p);
        const char c = *p;
        if (c == 0 || c == ',' || c == ')' || c == ']')
            return true;
        // Keeps "5-3" from being read as the two numbers 5 and -3: after a value the minus goes to
        // readOperatorToken.
        const bool afterValue = m_previous == ClassNumber || m_previous == ClassTrigger || m_previous == ClassGroup;
        const unsigned char next = static_cast<unsigned char>(p[1]);
        const bool numberStart = std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(next))
            || (c == '-' && (std::isdigit(next) || (next == '.' && std::isdigit(static_cast<unsigned char>(p[2])))));
        bool ok;
        if (numberStart && !afterValue) {
            ok = readNumber(p);
        } else if (c == '(') {
            ok = openGroup(p);
        } else if (c == '[') {
            ok = false;
            // An interval has to follow an operator; interval itself then checks that this is "="
            // or "!=".
            if (m_previous == ClassOperator) {
                MInstructionValue values[BufferSize];
                unsigned char kinds[BufferSize];
                const char* stop = nullptr;
                const int count = parseExpression(m_info, p + 1, values, kinds, BufferSize, &stop, ExpressionAny);
                if (count > 0) {
                    const char* rest = stop + 1;
                    ok = *stop == ',' && interval(rest, '[', values, kinds, count);
                    if (ok)
                        p = rest;
                    else
                        releaseTriggers(values, kinds, count);
                }
            }
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || std::isdigit(static_cast<unsigned char>(c))) {
            // A digit gets here only right after a value, as in "5 5", and fails for lack of an
            // operator.
            ok = !std::isdigit(static_cast<unsigned char>(c)) && readTrigger(p);
        } else {
            ok = readOperatorToken(p);
        }
        if (!ok || m_overflow)
            return false;
    }
}

// Tests only programs of a single literal, whose type is known now: "2.5" fails where an int is
// wanted, and "2" is turned into a float where a float is wanted. Longer programs pass unchecked.
bool ExpressionParser::checkType(ExpressionType type)
{
    if (m_count != 1)
        return true;
    if (m_kinds[0] == TokenFloat && type == ExpressionInt) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Expected int value and read float.");
        return false;
    }
    if (m_kinds[0] == TokenInt && type == ExpressionFloat) {
        m_values[0].f = float(m_values[0].i);
        m_kinds[0] = TokenFloat;
    }
    return true;
}

// The caller's arrays and end are written only after each check has passed, so a failed text
// leaves them as they were.
int ExpressionParser::run(MInstructionValue* values, unsigned char* kinds, const char** end, ExpressionType type)
{
    const char* p = m_text;
    if (!scan(p))
        return 0;
    while (m_operatorCount > 0) {
        popOperator();
        if (m_overflow)
            return 0;
    }
    if (m_count == 0 || !checkType(type))
        return 0;
    if (!checkDepth(m_values, m_kinds, m_count)) {
        std::snprintf(g_lastError, sizeof g_lastError, "Malformed expression encountered: %.470s", m_text);
        return 0;
    }
    if (end)
        *end = p;
    std::memcpy(values, m_values, sizeof(MInstructionValue) * std::size_t(m_count));
    std::memcpy(kinds, m_kinds, std::size_t(m_count));
    const int count = m_count;
    m_count = 0; // the caller owns the triggers now
    return count;
}

// Sets the form the other functions rely on: length -1 means one token kept inside the scope, a
// positive length means two allocated arrays of that size. The triggers move to the scope on
// success and stay with the caller on failure. Whatever the destination held before is overwritten
// without being released.
bool storeScope(MInstructionScope& destination, const MInstructionValue* values, const unsigned char* kinds, int count)
{
    if (count == 1) {
        destination.value = values[0];
        std::memset(destination.kind, 0, sizeof destination.kind);
        destination.kind[0] = kinds[0];
        destination.length = -1;
        return true;
    }
    auto* storedValues = static_cast<MInstructionValue*>(MMemory::allocArray(std::size_t(count), sizeof(MInstructionValue)));
    auto* storedKinds = static_cast<unsigned char*>(MMemory::allocArray(std::size_t(count), 1));
    if (!storedValues || !storedKinds) {
        MMemory::free(storedValues);
        MMemory::free(storedKinds);
        return false;
    }
    std::memcpy(storedValues, values, sizeof(MInstructionValue) * std::size_t(count));
    std::memcpy(storedKinds, kinds, std::size_t(count));
    destination.values = storedValues;
    destination.kinds = storedKinds;
    destination.length = count;
    return true;
}

// Appends the operator token and the literal before it to a program of any form.
void appendOperation(MInstructionScope& scope, MInstructionValue operand, unsigned char operandKind, int op)
{
    MInstructionValue opCell;
    opCell.raw = 0;
    opCell.i = op;
    // A token kept inside the scope counts as one, so dividing a lone trigger by 2 gives the three
    // tokens trigger, 2 and "/".
    const int oldLength = scope.length == -1 ? 1 : scope.length;
    const int newLength = oldLength + 2;
    MInstructionValue* values;
    unsigned char* kinds;
    if (scope.length == -1) {
        values = static_cast<MInstructionValue*>(MMemory::allocArray(3, sizeof(MInstructionValue)));
        kinds = static_cast<unsigned char*>(MMemory::allocArray(3, 1));
        if (!values || !kinds) {
            std::snprintf(g_lastError, sizeof g_lastError, "%s", "Can't alloc memory.");
            criticalError();
        }
        // The cell moves to the new array together with its trigger, so nothing is cloned or
        // released.
        values[0] = scope.value;
        kinds[0] = scope.kind[0];
    } else {
        values = static_cast<MInstructionValue*>(
            MMemory::realloc(scope.values, sizeof(MInstructionValue) * std::size_t(newLength), false));
        kinds = values ? static_cast<unsigned char*>(MMemory::realloc(scope.kinds, std::size_t(newLength), false)) : nullptr;
        if (!values || !kinds) {
            std::snprintf(g_lastError, sizeof g_lastError, "%s", "Can't realloc memory.");
            criticalError();
        }
    }
    values[oldLength] = operand;
    kinds[oldLength] = operandKind;
    values[oldLength + 1] = opCell;
    kinds[oldLength + 1] = TokenOperator;
    scope.values = values;
    scope.kinds = kinds;
    scope.length = newLength;
}

} // namespace

// The entry for each level, outermost or nested. Each call gets a fresh parser, so an inner
// expression cannot pop operators that wait outside its brackets. Null and empty texts give 0, the
// same as a failure.
int parseExpression(MExecContextInfo* info, const char* text, MInstructionValue* values, unsigned char* kinds,
                    int capacity, const char** end, ExpressionType type)
{
    if (!text || !*text)
        return 0;
    NestingGuard nesting;
    if (nesting.tooDeep())
        return 0;
    ExpressionParser parser(info, text, capacity);
    return parser.run(values, kinds, end, type);
}

// A null text counts as success and leaves the destination untouched. Otherwise the destination is
// overwritten without a release, so it must not own a program when it is passed in.
int parseExpressionScope(MExecContextInfo* info, const char* text, MInstructionScope& destination, const char** end,
                         ExpressionType type)
{
    if (!text)
        return 1;
    MInstructionValue values[BufferSize];
    unsigned char kinds[BufferSize];
    const int count = parseExpression(info, text, values, kinds, BufferSize, end, type);
    if (count == 0)
        return 0;
    if (!storeScope(destination, values, kinds, count)) {
        // The scope has not taken the triggers, so they have to be released here.
        releaseTriggers(values, kinds, count);
        return 0;
    }
    if (info)
        ++info->compiledExpressions;
    return 1;
}

// The format has one type letter per value and may end in ":" with a closing character: "ii:)"
// reads two ints with ")" after the second. One MInstructionScope pointer is expected per letter,
// and null reads a value and discards it. The result is the number of values accepted.
int parseExpressionScopes(MExecContextInfo* info, const char* text, const char* format, const char** end, ...)
{
    int letters = 0;
    while (format[letters] && format[letters] != ':')
        ++letters;
    // A malformed format returns before va_start, so no va_end is owed.
    if (format[letters] == ':' && !format[letters + 1])
        return 0;
    const char closing = format[letters] == ':' ? format[letters + 1] : 0;
    if (closing && format[letters + 2])
        return 0;
    va_list destinations;
    va_start(destinations, end);
    int accepted = 0;
    const char* p = text;
    for (int i = 0; i < letters && p; ++i) {
        MInstructionScope* destination = va_arg(destinations, MInstructionScope*);
        // Each value is compiled into a temporary scope, so one that fails leaves its destination
        // with the old content.
        MInstructionScope scope = MInstructionScope::ofInt(-1);
        const char* stop = p;
        if (!parseExpressionScope(info, p, scope, &stop, expressionTypeOfLetter(format[i], "expression")))
            break;
        const bool last = i == letters - 1;
        // Values before the last need a comma behind them. After the last anything may follow,
        // unless the format names a closing character; then it has to be that or the end of the
        // text.
        const bool followed = last ? (!closing || *stop == closing || *stop == 0) : *stop == ',';
        if (!followed) {
            scope.destroy();
            break;
        }
        if (destination) {
            // The old program is released first, as the assignment only copies the pointers of the
            // new one.
            destination->destroy();
            *destination = scope;
        } else {
            scope.destroy();
        }
        ++accepted;
        // Steps over the comma but stops at whatever follows the last value, so the caller can see
        // the closing character.
        p = last ? stop : stop + 1;
    }
    va_end(destinations);
    if (end && p) {
        skipSpace(p);
        *end = p;
    }
    return accepted;
}

// After a bitwise copy both cells point to one trigger; the clone gives the copy its own, so that
// each side can release it once.
void fixTriggerCopy(unsigned char kind, MInstructionValue& cell)
{
    if (kind == TokenTrigger)
        cell.trigger = cell.trigger->clone();
}

void cloneInstructionScope(MInstructionScope& destination, const MInstructionScope& source)
{
    // A length of 0 has no trigger to clone and -1 has its single token inside the scope, so a
    // plain assignment is enough and no arrays are allocated.
    if (source.length <= 0) {
        destination = source;
        if (source.length == -1)
            fixTriggerCopy(destination.kind[0], destination.value);
        return;
    }
    if (!storeScope(destination, source.values, source.kinds, source.length)) {
        std::snprintf(g_lastError, sizeof g_lastError, "%s", "Can't alloc memory.");
        criticalError();
    }
    for (int i = 0; i < destination.length; ++i)
        fixTriggerCopy(destination.kinds[i], destination.values[i]);
}

// Constants are divided at once: 5 becomes 2, -5 becomes -2 and 5.0 becomes 2.5. Anything else, a
// lone trigger included, gets the tokens 2 and "/" appended and is divided when it is evaluated. A
// scope of length 0 is left alone.
void divideScopeBy2(MInstructionScope& scope)
{
    if (scope.length == 0)
        return;
    if (scope.length == -1 && scope.kind[0] == TokenInt) {
        scope.value.i /= 2;
        return;
    }
    if (scope.length == -1 && scope.kind[0] == TokenFloat) {
        scope.value.f *= 0.5f;
        return;
    }
    MInstructionValue two;
    two.raw = 0;
    two.i = 2;
    appendOperation(scope, two, TokenInt, OpDivide);
}

void multiplyScopeByReal(MInstructionScope& scope, float factor)
{
    if (scope.length == 0)
        return;
    if (scope.length == -1 && scope.kind[0] == TokenInt) {
        // An int constant turns into a float so that the fraction survives: 3 times 0.5 is stored
        // as 1.5.
        scope.setFloat(float(scope.value.i) * factor);
        return;
    }
    if (scope.length == -1 && scope.kind[0] == TokenFloat) {
        scope.value.f *= factor;
        return;
    }
    MInstructionValue x;
    x.raw = 0;
    x.f = factor;
    // The factor is appended as a float literal followed by the operator, for programs whose value
    // is not known yet.
    appendOperation(scope, x, TokenFloat, OpMultiply);
}

ExpressionType expressionTypeOfLetter(char letter, const char* what)
{
    switch (letter) {
    case 'n':
        return ExpressionAny;
    case 'i':
        return ExpressionInt;
    case 'f':
        return ExpressionFloat;
    default:
        std::snprintf(g_lastError, sizeof g_lastError, "Unknown %s format letter '%c'", what, letter);
        // No return follows, so this relies on criticalError not coming back.
        criticalError();
    }
}

} // namespace Engine
