/*
 * Decides whether a breakpoint fires, by evaluating its compiled condition and counting the tests
 * at which it held. setBreakpoint compiles the text once and keeps the tokens with a parallel
 * array of names; testAndTrigger then asks conditionHolds, which runs a fresh evaluator over them.
 * Operands are pushed on a stack and operators fold its top entries. A step that fails, such as an
 * unknown name, a zero divisor or a full stack, ends the evaluation, and the test counts as no
 * hit.
 */
#include "mdebugbreakpoint.h"

#include "kv/engineapi/debugger.h"
#include "kv/engineapi/variable.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QVarLengthArray>

#include <climits>
#include <cstring>

namespace {

// One entry of the evaluation stack: an integer, a float or a string. Left uninitialised
// until pushed, so that the fixed stack costs nothing to set up.
struct StackValue
{
    enum Kind { Integer, Float, Text } kind;
    std::int32_t integer;
    float real;
    const char* text;

    float asFloat() const { return kind == Float ? real : float(integer); }
    // Floats are cut towards zero: 2.9 gives 2 and -2.9 gives -2. Texts are refused by the callers
    // before they convert.
    std::int32_t asInt() const { return kind == Float ? std::int32_t(real) : integer; }
    bool isTrue() const
    {
        // A text is true whatever it contains, even when it is empty.
        if (kind == Text)
            return true;
        if (kind == Float) {
            // The bit pattern is tested, not the number: 0.0 is false, while -0.0 has its sign bit
            // set and is true.
            std::uint32_t bits;
            std::memcpy(&bits, &real, sizeof bits);
            return bits != 0;
        }
        return integer != 0;
    }
};

StackValue intValue(std::int32_t value)
{
    return {StackValue::Integer, value, 0.0f, nullptr};
}

StackValue floatValue(float value)
{
    return {StackValue::Float, 0, value, nullptr};
}

// Keeps the low 32 bits, so 2147483647 + 1 becomes -2147483648 without signed overflow.
std::int32_t wrap(std::int64_t value)
{
    return std::int32_t(std::uint32_t(std::uint64_t(value)));
}

bool bitwise(std::int32_t op, std::int32_t a, std::int32_t b, std::int32_t& result)
{
    const std::uint32_t ua = std::uint32_t(a);
    // The mask keeps the shift in the defined range 0 to 31: a count of 33 shifts by 1, and -1
    // shifts by 31.
    const int shift = b & 31;
    switch (op) {
    // Both operands are already evaluated here, so there is no short circuit: an unknown name on
    // the right fails the condition even when the left side is 0.
    case ConditionNode::LogicalAnd: result = (a && b) ? 1 : 0; return true;
    case ConditionNode::LogicalOr: result = (a || b) ? 1 : 0; return true;
    case ConditionNode::BitAnd: result = a & b; return true;
    case ConditionNode::BitOr: result = a | b; return true;
    case ConditionNode::BitXor: result = a ^ b; return true;
    // Shifted as unsigned, because moving bits into the sign of a signed value is not defined in
    // older C++ standards.
    case ConditionNode::ShiftLeft: result = std::int32_t(ua << shift); return true;
    case ConditionNode::ShiftRight: result = a >> shift; return true;
    case ConditionNode::Remainder:
        // INT_MIN % -1 is refused like a zero divisor, since its quotient does not fit in 32 bits
        // and the operation is undefined.
        if (b == 0 || (a == INT_MIN && b == -1))
            return false;
        result = a % b;
        return true;
    default: return false;
    }
}

// The default branch stands for GreaterEqual, so callers must pass an op from Equal to
// GreaterEqual, as binary does.
template <typename T>
std::int32_t compare(std::int32_t op, T a, T b)
{
    switch (op) {
    case ConditionNode::Equal: return a == b;
    case ConditionNode::NotEqual: return a != b;
    case ConditionNode::Less: return a < b;
    case ConditionNode::LessEqual: return a <= b;
    case ConditionNode::Greater: return a > b;
    default: return a >= b;
    }
}

// One float operand turns the calculation into float: 7 / 2 is 3, but 7 / 2.0 is 3.5. The default
// branches stand for Divide, which holds because binary sends just the ops from Add upwards.
bool arithmetic(std::int32_t op, const StackValue& a, const StackValue& b, StackValue& result)
{
    if (a.kind == StackValue::Float || b.kind == StackValue::Float) {
        const float x = a.asFloat();
        const float y = b.asFloat();
        switch (op) {
        case ConditionNode::Add: result = floatValue(x + y); return true;
        case ConditionNode::Subtract: result = floatValue(x - y); return true;
        case ConditionNode::Multiply: result = floatValue(x * y); return true;
        default:
            if (y == 0.0f)
                return false;
            result = floatValue(x / y);
            return true;
        }
    }
    // Widened to 64 bits so that sums and products of 32-bit values cannot overflow before wrap
    // cuts them.
    const std::int64_t x = a.integer;
    const std::int64_t y = b.integer;
    switch (op) {
    case ConditionNode::Add: result = intValue(wrap(x + y)); return true;
    case ConditionNode::Subtract: result = intValue(wrap(x - y)); return true;
    case ConditionNode::Multiply: result = intValue(wrap(x * y)); return true;
    default:
        // INT_MIN / -1 would be 2147483648, one more than the result can hold, so it fails too.
        if (y == 0 || (x == INT_MIN && y == -1))
            return false;
        result = intValue(std::int32_t(x / y));
        return true;
    }
}

// Picks the operator family by number, so it depends on the order of ConditionNode::Op: 2 to 7
// compare, 17 and above calculate, and the rest work on integers. Reordering that enum breaks this
// routing.
bool binary(std::int32_t op, const StackValue& a, const StackValue& b, StackValue& result)
{
    const bool texts = a.kind == StackValue::Text || b.kind == StackValue::Text;
    if (op >= ConditionNode::Equal && op <= ConditionNode::GreaterEqual) {
        if (texts) {
            // A text compared with a number has no answer: even NotEqual fails the evaluation
            // instead of giving 1.
            if (a.kind != b.kind)
                return false;
            // The sign of strcmp is compared with 0: "abc" < "abd" gives a negative number, so
            // Less yields 1.
            result = intValue(compare(op, std::strcmp(a.text, b.text), 0));
        } else if (a.kind == StackValue::Float || b.kind == StackValue::Float) {
            result = intValue(compare(op, a.asFloat(), b.asFloat()));
        } else {
            result = intValue(compare(op, a.integer, b.integer));
        }
        return true;
    }
    if (texts)
        return false;
    if (op >= ConditionNode::Add)
        return arithmetic(op, a, b, result);
    std::int32_t value = 0;
    // Floats are truncated first, so 6.9 % 4 is worked out as 6 % 4 and gives 2.
    if (!bitwise(op, a.asInt(), b.asInt(), value))
        return false;
    result = intValue(value);
    return true;
}

// Changes the top entry in place. Negate keeps a float a float, while Not and BitNot yield an
// integer: ~5 is -6.
bool prefix(std::int32_t op, StackValue& v)
{
    if (v.kind == StackValue::Text)
        return false;
    if (op == ConditionNode::Negate) {
        if (v.kind == StackValue::Float)
            v.real = -v.real;
        else
            v.integer = wrap(-std::int64_t(v.integer));
        return true;
    }
    const std::int32_t x = v.asInt();
    v = intValue(op == ConditionNode::Not ? (x ? 0 : 1) : ~x);
    return true;
}

// Walks the postfix tokens over a fixed stack; texts of names live in names.
class ConditionEvaluator
{
public:
    ConditionEvaluator(const KV::BasicDebugger* debugger, const QString* names)
        : m_debugger(debugger)
        , m_names(names)
    {
    }

    // For 2 3 + 5 == the depth runs 1, 2, 1, 2, 1 and the last entry is 1, so holds becomes true.
    // On failure holds is left untouched.
    bool evaluate(const ConditionNode* nodes, unsigned count, bool& holds)
    {
        for (unsigned i = 0; i < count; ++i) {
            if (!step(nodes[i], i))
                return false;
        }
        // A well-formed condition folds down to exactly one value.
        if (m_depth != 1)
            return false;
        holds = m_stack[0].isTrue();
        return true;
    }

private:
    bool step(const ConditionNode& node, unsigned index)
    {
        switch (node.kind) {
        case ConditionNode::Integer: return push(intValue(node.value.integer));
        case ConditionNode::Float: return push(floatValue(node.value.real));
        case ConditionNode::String: return pushText(node.value.text);
        // Names are found by token position, so the name array must stay parallel to the nodes.
        case ConditionNode::Name: return pushName(m_names[index]);
        default: return apply(node.value.op);
        }
    }

    bool push(const StackValue& value)
    {
        if (m_depth >= MDebugBreakpoint::MaxStack)
            return false;
        m_stack[m_depth++] = value;
        return true;
    }

    bool pushText(const char* text) { return push({StackValue::Text, 0, 0.0f, text}); }

    bool pushName(const QString& name)
    {
        // Looked up at every evaluation, so the condition sees the variable's present value.
        KV::Variable* variable = m_debugger ? m_debugger->variable(name) : nullptr;
        if (!variable || m_depth >= MDebugBreakpoint::MaxStack)
            return false;
        const QVariant value = variable->value();
        switch (int(value.type())) {
        case QMetaType::Double:
        case QMetaType::Float: return push(floatValue(value.toFloat()));
        case QMetaType::QString:
        case QMetaType::QByteArray:
            // The stack entry holds a bare pointer, so the bytes are kept in m_texts until the
            // evaluator goes.
            m_texts.append(value.toString().toLatin1());
            return pushText(m_texts.last().constData());
        default: return push(intValue(value.toInt()));
        }
    }

    bool apply(std::int32_t op)
    {
        if (ConditionNode::isPrefix(op))
            return m_depth >= 1 && prefix(op, m_stack[m_depth - 1]);
        if (m_depth < 2)
            return false;
        // The left operand lies below the right one: 7 2 - gives 5. The result is built apart
        // because both operands are references into the stack, whose lower slot it then
        // overwrites.
        StackValue result = intValue(0);
        if (!binary(op, m_stack[m_depth - 2], m_stack[m_depth - 1], result))
            return false;
        --m_depth;
        m_stack[m_depth - 1] = result;
        return true;
    }

    const KV::BasicDebugger* m_debugger;
    const QString* m_names;
    StackValue m_stack[MDebugBreakpoint::MaxStack];
    // The texts of string values of names; moving them keeps their bytes where they are.
    QVarLengthArray<QByteArray, 4> m_texts;
    int m_depth = 0;
};

} // namespace

MDebugBreakpoint::~MDebugBreakpoint()
{
    freeConditions();
}

void MDebugBreakpoint::freeConditions()
{
    // Must come before the resets, since it needs the nodes and their count to find the owned
    // texts.
    freeConditionNodes(m_conditions.get(), m_count);
    m_conditions.reset();
    m_names.reset();
    m_count = 0;
}

bool MDebugBreakpoint::setBreakpoint(KV::BasicDebugger::Breakpoint* breakpoint, KV::BasicDebugger* debugger)
{
    freeConditions();
    m_breakpoint = breakpoint;
    m_debugger = debugger;
    // An ignore count of 2 gives a target of 3, so the third hit fires. Zero means unarmed.
    m_target = breakpoint ? int(breakpoint->ignoreCount()) + 1 : 0;
    m_hits = 0;
    if (!breakpoint)
        return true;
    const QString condition = breakpoint->condition();
    if (condition.trimmed().isEmpty())
        return true;
    const QByteArray text = condition.toLocal8Bit();
    // Parsed into a local array because the token count is not known beforehand. ConditionNode has
    // no destructor, so copying the nodes below hands their texts to m_conditions and nothing is
    // freed twice.
    ConditionNode work[MaxTokens];
    const unsigned count = parseExpression(text.constData(), work, MaxTokens);
    if (count == 0) {
        m_breakpoint = nullptr;
        m_target = 0;
        breakpoint->ignore();
        if (debugger)
            emit debugger->outputString(QCoreApplication::translate("MDebugBreakpoint", "Breakpoint condition refused: %1")
                                            .arg(condition));
        return false;
    }
    m_conditions.reset(new ConditionNode[count]);
    std::copy(work, work + count, m_conditions.get());
    m_names.reset(new QString[count]);
    // Tokens of other kinds leave a null string in their slot, which keeps the indexes equal.
    for (unsigned i = 0; i < count; ++i) {
        if (work[i].kind == ConditionNode::Name)
            m_names[i] = QString::fromLatin1(work[i].value.text);
    }
    m_count = count;
    return true;
}

bool MDebugBreakpoint::conditionHolds() const
{
    if (m_count == 0)
        return true;
    bool holds = false;
    ConditionEvaluator evaluator(m_debugger, m_names.get());
    // A failed evaluation counts as a condition that does not hold.
    return evaluator.evaluate(m_conditions.get(), m_count, holds) && holds;
}

bool MDebugBreakpoint::testAndTrigger()
{
    if (!m_breakpoint || m_target == 0)
        return false;
    if (conditionHolds())
        ++m_hits;
    if (m_hits != m_target)
        return false;
    // Starting again from zero makes a target of 3 fire on hits 3, 6 and 9. A one-shot breakpoint
    // instead drops its target to 0 and stays quiet until it is bound again.
    m_hits = 0;
    if (m_breakpoint->oneShot())
        m_target = 0;
    // The cast gives null for a debugger of another class, which then gets just the signal below.
    if (auto* external = qobject_cast<KV::Debugger*>(m_debugger))
        external->interrupt();
    if (m_debugger)
        emit m_debugger->interrupted(true);
    return true;
}
