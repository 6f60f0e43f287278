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
    if (op >= OpIntervalOpen && op <= OpIntervalClosed)
        return 3;
    if (op < OpEqual || op > OpShiftRight || op == OpOpenParen || op == OpCloseParen)
        return 0;
    return 2;
}

bool isComparisonOf(const MInstructionValue* values, const unsigned char* kinds, int index, int length)
{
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
    if (isPlainIntOperator(node.op) && built[node.operands[1]].kind == TokenInt) {
        if (left.shape != ShapeRead)
            return ShapeLiteralOperand;
        if (node.op >= OpEqual && node.op <= OpLessEqual)
            return NodeShape(ShapeReadEqual + (node.op - OpEqual));
        return ShapeReadLiteralOperand;
    }
    return node.op == OpAnd ? ShapeAnd : node.op == OpOr ? ShapeOr : ShapeBinary;
}

NodeShape shapeOf(const MExpressionNode& node, const MExpressionNode* built)
{
    switch (node.kind) {
    case TokenTrigger:
        if (node.op < 0)
            return ShapeTrigger;
        if (node.operandCount == 0)
            return ShapeRead;
        return node.op >= TrigSin && node.op <= TrigCeil ? ShapeFunction : ShapeTrigger;
    case TokenOperator:
        return operatorShape(node, built);
    default:
        return ShapeLiteral;
    }
}

} // namespace

MExpressionTree* MExpressionTree::build(const MInstructionValue* values, const unsigned char* kinds, int length)
{
    constexpr int Capacity = MStack::Size;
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
                if (!isComparisonOf(values, kinds, i + 1, length))
                    return nullptr;
                ++i; // the interval takes its "=" or "!=" with it
            }
            break;
        default:
            continue;
        }
        if (depth < node.operandCount)
            return nullptr;
        depth -= node.operandCount;
        for (int k = 0; k < node.operandCount; ++k)
            node.operands[k] = pending[depth + k];
        node.base = static_cast<unsigned char>(depth);
        node.shape = redirected ? ShapeRedirected : shapeOf(node, built);
        if (node.shape >= ShapeLiteralOperand && node.shape <= ShapeReadLessEqual)
            node.value = built[node.operands[1]].value;
        pending[depth++] = static_cast<short>(count);
        built[count++] = node;
        if (depth > height)
            height = depth;
    }
    if (depth != 1)
        return nullptr;
    void* block = MMemory::alloc(sizeof(MExpressionTree) + sizeof(MExpressionNode) * std::size_t(count));
    if (!block)
        return nullptr;
    auto* tree = new (block) MExpressionTree;
    tree->m_count = count;
    tree->m_height = height;
    tree->m_length = length;
    for (int i = 0; i < count; ++i)
        tree->writableNodes()[i] = built[i];
    return tree;
}

void MExpressionTree::release(MExpressionTree* tree) { MMemory::free(tree); }

} // namespace Engine
