/*
 * Turns an expression's postfix token list into a compact tree whose nodes refer to their operands
 * by index. While building, it gives each node a shape that names a common pattern, such as a read
 * compared with a literal, and it flattens simple conditions into a list of terms. Nodes and terms
 * are copied into one allocation behind the tree header. Token lists that are too short, too long,
 * malformed or use a refused operator yield null, so callers must be ready for no tree.
 */
#include "mexpressiontree.h"

#include "engine/states/mtrigger.h"
#include "engine/support/mmemory.h"

#include <new>

namespace Engine {

namespace {

// How many values an operator token takes; 0 for a token the evaluator refuses.
int operandCount(int op)
{
    if (op == OpNot || op == OpNegate || op == OpBitNot)
        return 1;
    // The range tests here and in the shape functions depend on the numeric order of the operator
    // enumerators.
    if (op >= OpIntervalOpen && op <= OpIntervalClosed)
        return 3;
    if (op < OpEqual || op > OpShiftRight || op == OpOpenParen || op == OpCloseParen)
        return 0;
    return 2;
}

bool isComparisonOf(const MInstructionValue* values, const unsigned char* kinds, int index, int length)
{
    // The bounds test comes first because an interval operator may be the last token.
    return index < length && kinds[index] == TokenOperator
        && (values[index].i == OpEqual || values[index].i == OpNotEqual);
}

NodeShape operatorShape(const MExpressionNode& node, const MExpressionNode* built)
{
    if (node.operandCount == 1)
        return node.op == OpNot ? ShapeNot : ShapeUnary;
    if (node.operandCount == 3)
        return ShapeInterval;
    const MExpressionNode& left = built[node.operands[0]];
    // A literal counts only on the right. When the operator is a plain int one, a trigger read
    // compared with 5 gets a read shape, while 5 compared with the read falls through to the
    // general comparison shapes.
    if (isPlainIntOperator(node.op) && built[node.operands[1]].kind == TokenInt) {
        if (left.shape != ShapeRead)
            return ShapeLiteralOperand;
        // Computed by offset, so the comparison shapes must stay in the same order as the
        // comparison operators.
        if (node.op >= OpEqual && node.op <= OpLessEqual)
            return NodeShape(ShapeReadEqual + (node.op - OpEqual));
        return node.op == OpAdd ? ShapeReadAdd : node.op == OpSubtract ? ShapeReadSubtract : ShapeReadLiteralOperand;
    }
    if (node.op >= OpEqual && node.op <= OpLessEqual)
        return NodeShape(ShapeEqual + (node.op - OpEqual));
    return node.op == OpAnd ? ShapeAnd : node.op == OpOr ? ShapeOr : ShapeBinary;
}

NodeShape shapeOf(const MExpressionNode& node, const MExpressionNode* built)
{
    switch (node.kind) {
    case TokenTrigger:
        // A negative op marks a trigger that is redirected or outside the id table, so none of the
        // specialised read shapes apply.
        if (node.op < 0)
            return ShapeTrigger;
        if (node.operandCount == 0)
            return ShapeRead;
        if (node.op >= TrigSin && node.op <= TrigCeil)
            return node.op == TrigAbs ? ShapeAbs : ShapeFunction;
        return node.operandCount == 1 ? ShapeReadArgument : ShapeTrigger;
    case TokenOperator:
        return operatorShape(node, built);
    default:
        return ShapeLiteral;
    }
}

bool isOperator(const MExpressionNode& node, int op) { return node.kind == TokenOperator && node.op == op; }

// The comparison that is true where op is false, as the evaluator compares floats: ">=" is
// "not <", and "<=" is "not >".
int negation(int op)
{
    switch (op) {
    case OpEqual:
        return OpNotEqual;
    case OpNotEqual:
        return OpEqual;
    case OpGreater:
        return OpLessEqual;
    case OpLess:
        return OpGreaterEqual;
    case OpGreaterEqual:
        return OpLess;
    default: // OpLessEqual
        return OpGreater;
    }
}

// The terms of a condition, collected from its tree in token order. Its operators evaluate
// both operands, so every term is read; an || under an && has no such form.
class ConditionTerms
{
public:
    explicit ConditionTerms(const MExpressionNode* nodes)
        : m_nodes(nodes)
    {
    }
    // False for a tree of another form, or a lone read, whose value is its own. A read with an
    // argument is a condition only alone, so that the forms of several terms pass none.
    bool collect(int root)
    {
        // Collecting comes before the argument test, since m_argument and m_count are set while
        // the tree is walked.
        return m_nodes[root].kind == TokenOperator && disjunction(root) && (!m_argument || m_count == 1);
    }
    // A lone read with an argument, as the term of its truth.
    bool collectLoneRead(int root)
    {
        // Meant to follow a refused collect, which stops before adding terms when the root is a
        // trigger, so the count is still 0. A read without an argument is refused.
        MConditionTerm term{};
        if (m_nodes[root].kind != TokenTrigger || !termOf(root, term) || !m_argument)
            return false;
        m_terms[m_count++] = term;
        return true;
    }
    int count() const { return m_count; }
    const MConditionTerm* terms() const { return m_terms; }
    int form() const
    {
        // With one term there is no second entry to look at, so OpEqual stands in for its
        // operator. At least one term must have been collected.
        return conditionFormOf(m_count, m_terms[0].endsConjunction, m_terms[0].op,
                               m_count > 1 ? int(m_terms[1].op) : int(OpEqual), m_argument, equalsAny());
    }

private:
    // More than two terms of one read, each "=" to its literal and a conjunction of its own.
    bool equalsAny() const
    {
        // Accepts "a = 1 || a = 2 || a = 3", but not the same test with two alternatives, another
        // operator or a second trigger.
        for (int i = 0; i < m_count; ++i) {
            const MConditionTerm& term = m_terms[i];
            if (term.op != OpEqual || !term.endsConjunction || term.read != m_terms[0].read)
                return false;
        }
        return m_count > 2;
    }
    bool disjunction(int index)
    {
        const MExpressionNode& node = m_nodes[index];
        if (isOperator(node, OpOr))
            return disjunction(node.operands[0]) && disjunction(node.operands[1]);
        if (!conjunction(index))
            return false;
        // Marks the last term of each group joined by &&. In "a = 1 || b > 2 && c", the terms a
        // and c carry the mark and b does not.
        m_terms[m_count - 1].endsConjunction = true;
        return true;
    }
    bool conjunction(int index)
    {
        const MExpressionNode& node = m_nodes[index];
        // An || below this point reaches termOf, which finds no read there and refuses the whole
        // tree.
        if (isOperator(node, OpAnd))
            return conjunction(node.operands[0]) && conjunction(node.operands[1]);
        MConditionTerm term{};
        if (!termOf(index, term))
            return false;
        m_terms[m_count++] = term;
        return true;
    }
    // A read, a read compared with an int literal, or a "!" of a term.
    bool termOf(int index, MConditionTerm& term)
    {
        const MExpressionNode& node = m_nodes[index];
        if (isOperator(node, OpNot)) {
            if (!termOf(node.operands[0], term))
                return false;
            // The negation is folded into the term: "!(a = 5)" becomes a != 5, and a second "!"
            // turns it back. A "!" over an && or || is refused.
            term.op = static_cast<unsigned char>(negation(term.op));
            return true;
        }
        const bool compared = (node.shape == ShapeLiteralOperand && node.op >= OpEqual && node.op <= OpLessEqual)
            || (node.shape >= ShapeReadEqual && node.shape <= ShapeReadLessEqual);
        const int readIndex = compared ? node.operands[0] : index;
        if (!isRead(readIndex))
            return false;
        read(short(readIndex), term);
        // The literal is the copy that build placed in the comparison node. A bare read becomes
        // "!= 0", which is its truth value.
        term.literal = compared ? node.value.i : 0;
        term.op = static_cast<unsigned char>(compared ? node.op : OpNotEqual);
        return true;
    }
    // A trigger without a redirection or arguments, or with one argument that is not a
    // function's.
    bool isRead(int index)
    {
        const MExpressionNode& node = m_nodes[index];
        if (node.shape == ShapeRead)
            return true;
        if (node.shape != ShapeReadArgument)
            return false;
        // Recorded as a side effect for collect and form. A later read overwrites it, which is
        // harmless because conditions with an argument are accepted only with a single term.
        m_argument = m_nodes[node.operands[0]].kind == TokenInt ? ArgumentLiteral : ArgumentComputed;
        return true;
    }
    void read(short index, MConditionTerm& term) const
    {
        term.node = index;
        term.read = static_cast<short>(m_nodes[index].op);
        term.token = m_nodes[index].token;
    }

    // Borrowed from the local array in build, so this object must not outlive that call.
    const MExpressionNode* m_nodes;
    // A tree has fewer reads than tokens.
    MConditionTerm m_terms[MStack::Size];
    int m_count = 0;
    TermArgument m_argument = ArgumentNone;
};

} // namespace

// Simulates the evaluator's stack, holding node indices instead of values. For the tokens a, 5,
// "=", the depth goes 1, 2, then back to 1 with the comparison on top, and the height is 2.
MExpressionTree* MExpressionTree::build(const MInstructionValue* values, const unsigned char* kinds, int length)
{
    constexpr int Capacity = MStack::Size;
    // A single token has nothing to combine, and the upper limit keeps the fixed local arrays from
    // overflowing.
    if (length <= 1 || length > Capacity)
        return nullptr;
    MExpressionNode built[Capacity];
    short pending[Capacity];
    int count = 0;
    int depth = 0;
    int height = 0;
    for (int i = 0; i < length; ++i) {
        MExpressionNode node{};
        bool redirected = false;
        node.kind = kinds[i];
        node.token = static_cast<unsigned char>(i);
        switch (kinds[i]) {
        case TokenInt:
        case TokenFloat:
            node.value = values[i];
            break;
        case TokenTrigger: {
            const MTrigger& trigger = *values[i].trigger;
            node.operandCount = static_cast<unsigned char>(MTrigger::argumentCount(trigger.id));
            // Only a plain trigger with an id inside the table keeps its id.
            node.op = trigger.redirection == RedirNone && trigger.id >= 0 && trigger.id < TriggerIdCount ? trigger.id : -1;
            redirected = trigger.redirection != RedirNone && node.operandCount == 0;
            break;
        }
        case TokenOperator:
            node.op = values[i].i;
            node.operandCount = static_cast<unsigned char>(operandCount(node.op));
            if (node.operandCount == 0)
                return nullptr;
            if (node.operandCount == 3) {
                // An interval is complete only with the comparison that follows it; the pair
                // becomes one node.
                if (!isComparisonOf(values, kinds, i + 1, length))
                    return nullptr;
                ++i; // the interval takes its "=" or "!=" with it
            }
            break;
        default:
            // Other token kinds produce no node and leave the stack as it is.
            continue;
        }
        // An operator or trigger lacking operands means a malformed list; going on would read
        // below the stack.
        if (depth < node.operandCount)
            return nullptr;
        depth -= node.operandCount;
        // Operands keep their written order: for "a - b", entry 0 is a and entry 1 is b.
        for (int k = 0; k < node.operandCount; ++k)
            node.operands[k] = pending[depth + k];
        // The stack slot where the first operand stood, and where this node's result goes.
        node.base = static_cast<unsigned char>(depth);
        // Shapes look at the operands' nodes, which are complete because postfix order puts them
        // first.
        node.shape = redirected ? ShapeRedirected : shapeOf(node, built);
        // Copies the right-hand literal into the operator's own node, where termOf expects it.
        if (node.shape >= ShapeLiteralOperand && node.shape <= ShapeReadLessEqual)
            node.value = built[node.operands[1]].value;
        pending[depth++] = static_cast<short>(count);
        built[count++] = node;
        if (depth > height)
            height = depth;
    }
    // A well-formed expression leaves exactly one result; anything else has stray operands or is
    // empty.
    if (depth != 1)
        return nullptr;
    ConditionTerms condition(built);
    // The root is the last node built. A condition that collect accepts describes the expression's
    // value, while a lone read with an argument describes only whether it is true.
    const bool valued = condition.collect(count - 1);
    const int termCount = valued || condition.collectLoneRead(count - 1) ? condition.count() : 0;
    // Header, nodes and terms share one block, so a single free in release is enough.
    void* block = MMemory::alloc(sizeof(MExpressionTree) + sizeof(MExpressionNode) * std::size_t(count)
                                 + sizeof(MConditionTerm) * std::size_t(termCount));
    if (!block)
        return nullptr;
    auto* tree = new (block) MExpressionTree;
    tree->m_count = count;
    tree->m_termCount = termCount;
    const MExpressionNode& root = built[count - 1];
    const bool compared = root.shape >= ShapeEqual && root.shape <= ShapeLessEqual;
    // Without terms, a comparison of two general operands still gets a form, offset by its
    // operator; any other root gets 0.
    tree->m_truthForm = termCount ? condition.form() : compared ? ComparedOperandsForm + (root.op - OpEqual) : 0;
    // A lone read may yield any number, so its form must not be used where the value itself is
    // wanted.
    tree->m_form = valued ? tree->m_truthForm : 0;
    tree->m_height = height;
    tree->m_length = length;
    for (int i = 0; i < count; ++i)
        tree->writableNodes()[i] = built[i];
    for (int i = 0; i < termCount; ++i)
        tree->writableTerms()[i] = condition.terms()[i];
    return tree;
}

// The tree was placed in raw memory from MMemory, so it goes back there and must not be deleted.
void MExpressionTree::release(MExpressionTree* tree) { MMemory::free(tree); }

} // namespace Engine
