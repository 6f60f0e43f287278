/*
 * Translates a textual condition into postfix tokens by the shunting-yard method, so that `a + 1`
 * comes out as `a`, `1`, `+`. parseExpression() runs a parser over the caller's array; it
 * alternates between operands, written at once, and binary operators, held back on a stack. A
 * group runs a nested parser over the rest of the same array. The token order is checked before
 * the count is returned; on failure the texts are freed and the count is 0.
 */
#include "conditionnode.h"

#include <QByteArray>

#include <cctype>
#include <cstring>

namespace {

constexpr int MaxPendingOperators = 64;
constexpr int MaxNameLength = 127;

// Higher binds tighter. The operator's code indexes the table without a range check, so it must
// lie within the 21 entries; -1 must not get here.
int precedence(std::int32_t op)
{
    static const int table[] = {2, 1, 6, 6, 7, 7, 7, 7, 11, 11, 11, 5, 3, 4, 8, 8, 10, 9, 9, 10, 10};
    return table[op];
}

bool isNameStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '[' || c == ']' || c == '_';
}

bool isDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The caller owns the copy and must release it with delete[].
char* copyText(const char* begin, std::size_t length)
{
    char* text = new char[length + 1];
    std::memcpy(text, begin, length);
    text[length] = 0;
    return text;
}

// One level of the shunting-yard translation: the whole text, or one group up to its ")".
class ConditionParser
{
public:
    ConditionParser(const char* text, ConditionNode* out, unsigned maximum, bool group)
        : m_pos(text)
        , m_out(out)
        , m_maximum(maximum)
        , m_group(group)
    {
    }

    // The number of valid tokens, or 0 with every text freed.
    unsigned run()
    {
        // The waiting operators must be output before the check, which looks at the finished
        // order. On failure only this level's m_count tokens are freed.
        if (!parse() || !flushOperators(-1) || !valid()) {
            freeConditionNodes(m_out, m_count);
            return 0;
        }
        return m_count;
    }

    const char* position() const { return m_pos; }

private:
    bool parse()
    {
        bool operandExpected = true;
        for (;;) {
            while (std::isspace(static_cast<unsigned char>(*m_pos)))
                ++m_pos;
            const char c = *m_pos;
            if (c == 0)
                return !m_group; // a group needs its ")"
            if (c == ')') {
                // Stepping past the ")" lets the enclosing level, or the caller through the end
                // pointer, go on right after it.
                ++m_pos;
                return true; // a ")" outside any group ends the expression
            }
            const bool ok = operandExpected ? readOperand(operandExpected) : readBinary(operandExpected);
            if (!ok)
                return false;
        }
    }

    bool readOperand(bool& operandExpected)
    {
        const char c = *m_pos;
        // Tried before the prefix operators, so `-5` is one number, while `- 5` and `-x` become an
        // operand followed by Negate.
        if (startsNumber())
            return readNumber() && (operandExpected = false, true);
        if (isNameStart(c))
            return readName() && (operandExpected = false, true);
        if (c == '"')
            return readString() && (operandExpected = false, true);
        if (c == '(')
            return readGroup() && (operandExpected = false, true);
        std::int32_t op = -1;
        if (c == '!' && m_pos[1] != '=')
            op = ConditionNode::Not;
        else if (c == '-')
            op = ConditionNode::Negate;
        else if (c == '~')
            op = ConditionNode::BitNot;
        if (op < 0)
            return false;
        // operandExpected stays true, as a prefix operator still needs its operand.
        ++m_pos;
        return pushOperator(op);
    }

    bool readBinary(bool& operandExpected)
    {
        // The first match wins, so two-character operators stand before their one-character
        // beginnings: otherwise `<=` would be read as `<` and the leftover `=` would fail.
        static const struct {
            const char* text;
            std::int32_t op;
        } operators[] = {
            {"&&", ConditionNode::LogicalAnd}, {"||", ConditionNode::LogicalOr}, {"==", ConditionNode::Equal},
            {"!=", ConditionNode::NotEqual},   {"<=", ConditionNode::LessEqual}, {">=", ConditionNode::GreaterEqual},
            {"<<", ConditionNode::ShiftLeft},  {">>", ConditionNode::ShiftRight}, {"<", ConditionNode::Less},
            {">", ConditionNode::Greater},     {"&", ConditionNode::BitAnd},     {"|", ConditionNode::BitOr},
            {"^", ConditionNode::BitXor},      {"%", ConditionNode::Remainder},  {"+", ConditionNode::Add},
            {"-", ConditionNode::Subtract},    {"*", ConditionNode::Multiply},   {"/", ConditionNode::Divide},
        };
        for (const auto& entry : operators) {
            const std::size_t length = std::strlen(entry.text);
            if (std::strncmp(m_pos, entry.text, length) == 0) {
                m_pos += length;
                operandExpected = true;
                return pushOperator(entry.op);
            }
        }
        return false; // "=", "!", "~", "(", a second operand, anything else
    }

    bool startsNumber() const
    {
        const char* p = m_pos;
        if (*p == '-')
            ++p;
        return isDigit(*p) || (*p == '.' && isDigit(p[1]));
    }

    bool readNumber()
    {
        const char* begin = m_pos;
        const char* p = begin;
        if (*p == '-')
            ++p;
        while (isDigit(*p))
            ++p;
        ConditionNode node;
        if (*p == '.') {
            ++p;
            while (isDigit(*p))
                ++p;
            node.kind = ConditionNode::Float;
            node.value.real = QByteArray(begin, int(p - begin)).toFloat();
        } else {
            // Unsigned arithmetic wraps instead of overflowing: 4294967297 becomes 1, and
            // -2147483648 gets the magnitude 2147483648, whose negation is the smallest 32-bit
            // integer.
            std::uint32_t magnitude = 0;
            for (const char* digit = *begin == '-' ? begin + 1 : begin; digit < p; ++digit)
                magnitude = magnitude * 10u + std::uint32_t(*digit - '0');
            node.kind = ConditionNode::Integer;
            node.value.integer = std::int32_t(*begin == '-' ? 0u - magnitude : magnitude);
        }
        m_pos = p;
        return output(node);
    }

    bool readName()
    {
        const char* begin = m_pos;
        while (isNameChar(*m_pos) && m_pos - begin < MaxNameLength)
            ++m_pos;
        if (isNameChar(*m_pos))
            return false; // too long: its rest would stand as a second operand
        return outputText(ConditionNode::Name, begin, std::size_t(m_pos - begin));
    }

    bool readString()
    {
        // The text runs to the next quote without any escapes, so it cannot contain a quote
        // itself; two quotes in a row give an empty text.
        const char* begin = ++m_pos;
        const char* close = std::strchr(begin, '"');
        if (!close)
            return false;
        m_pos = close + 1;
        return outputText(ConditionNode::String, begin, std::size_t(close - begin));
    }

    bool readGroup()
    {
        ++m_pos;
        if (m_count >= m_maximum)
            return false;
        // The nested parser writes right behind this level's tokens and has its own operator
        // stack, so operators waiting here stay put until the group is complete.
        ConditionParser group(m_pos, m_out + m_count, m_maximum - m_count, true);
        const unsigned count = group.run();
        // An empty `()` ends here too. A failed group has freed its own texts, and m_count has not
        // grown, so this level does not free them again.
        if (count == 0)
            return false;
        m_count += count;
        m_pos = group.position();
        return true;
    }

    bool outputText(std::int32_t kind, const char* begin, std::size_t length)
    {
        ConditionNode node;
        node.kind = kind;
        node.value.text = copyText(begin, length);
        if (output(node))
            return true;
        // The token was not counted, so run() would not free its text.
        delete[] node.value.text;
        return false;
    }

    bool output(const ConditionNode& node)
    {
        if (m_count >= m_maximum)
            return false;
        m_out[m_count++] = node;
        return true;
    }

    bool outputOperator(std::int32_t op)
    {
        ConditionNode node;
        node.kind = ConditionNode::Operator;
        node.value.op = op;
        return output(node);
    }

    // Outputs the pending operators that bind tighter than op (or as tight, for the
    // left-grouping ones); all of them for op -1.
    bool flushOperators(std::int32_t op)
    {
        while (m_pending > 0) {
            const std::int32_t top = m_stack[m_pending - 1];
            if (op >= 0) {
                // In `a - b - c` the second `-` ties with the first and outputs it, giving `a b -
                // c -`. A prefix operator does not release its equals: in `!!a` both wait for the
                // operand.
                const bool tighter = precedence(top) > precedence(op);
                const bool equal = precedence(top) == precedence(op) && !ConditionNode::isPrefix(op);
                if (!tighter && !equal)
                    break;
            }
            if (!outputOperator(top))
                return false;
            --m_pending;
        }
        return true;
    }

    bool pushOperator(std::int32_t op)
    {
        // Flushing comes first, so the limit counts only the operators still waiting at this
        // level.
        if (!flushOperators(op) || m_pending >= MaxPendingOperators)
            return false;
        m_stack[m_pending++] = op;
        return true;
    }

    // Replays the tokens as a stack machine would, tracking only the depth: an operand adds one, a
    // prefix operator needs one and keeps it, a binary operator turns two into one. `a 1 +` goes
    // 1, 2, 1 and passes; `a +` has only depth 1 at the `+` and fails.
    bool valid() const
    {
        int depth = 0;
        for (unsigned i = 0; i < m_count; ++i) {
            const ConditionNode& node = m_out[i];
            if (node.kind != ConditionNode::Operator) {
                ++depth;
            } else if (node.value.op > ConditionNode::Divide || node.value.op < 0) {
                return false;
            } else if (ConditionNode::isPrefix(node.value.op)) {
                if (depth < 1)
                    return false;
            } else {
                if (depth < 2)
                    return false;
                --depth;
            }
        }
        return depth == 1;
    }

    const char* m_pos;
    ConditionNode* m_out;
    unsigned m_maximum;
    bool m_group;
    unsigned m_count = 0;
    std::int32_t m_stack[MaxPendingOperators] = {};
    int m_pending = 0;
};

} // namespace

void freeConditionNodes(ConditionNode* nodes, unsigned count)
{
    if (!nodes)
        return;
    for (unsigned i = 0; i < count; ++i) {
        if (nodes[i].ownsText()) {
            delete[] nodes[i].value.text;
            // Cleared so that a second call on the same tokens deletes null, which does nothing.
            nodes[i].value.text = nullptr;
        }
    }
}

unsigned parseExpression(const char* text, ConditionNode* out, unsigned maximum, const char** end)
{
    if (!text || !out || maximum == 0) {
        if (end)
            *end = text;
        return 0;
    }
    ConditionParser parser(text, out, maximum, false);
    const unsigned count = parser.run();
    // After a success this is the terminating zero or just past an unmatched ")"; after a failure
    // it is where this level stopped reading.
    if (end)
        *end = parser.position();
    return count;
}
