/*
 * Follows the tokens of a value line by recursive descent until the comma at the target column
 * turns up, and records which construct that comma sits in. scan() drives it: a parse method
 * passes what it recognises and returns false with `token` on the first token left for its caller,
 * or true to stop. True travels straight up through the callers, so the end of the line, a marked
 * comma and excessive depth end the scan alike; `result` holds a kind only if the comma was
 * marked.
 */
#include "completion/mcommaexpparser.h"

#include "parser/mcodefile.h"
#include "parser/mdescriptorids.h"
#include "parser/mtrigger.h"

namespace {

// Deeper nesting than any real value; past it the scan gives up.
const int s_maxDepth = 256;

// Counts one level of recursion while it lives.
class DepthGuard
{
public:
    // Pre-increment yields the counter itself, so the reference stays bound to the parser's
    // `depth` and the destructor takes this level back on every return path.
    explicit DepthGuard(int& depth) : m_depth(++depth) {}
    ~DepthGuard() { --m_depth; }
    // Both parseLogicExp() and parseValueExp() hold a guard, so a bracket costs two levels: inside
    // 128 nested parentheses the value is at level 257 and the scan stops. A long operator chain
    // nests too, because right operands recurse.
    bool tooDeep() const { return m_depth > s_maxDepth; }

private:
    int& m_depth;
};

} // namespace

MCommaExpParser::MCommaExpParser(const MCodeFile& descriptor, const QString& line, int target)
    : lexer(line, nullptr), target(target), descriptor(descriptor)
{
    advance();
}

MCommaExpParser::CommaKind MCommaExpParser::scan(const MCodeFile& descriptor, const QString& line, int target,
                                                 int* count)
{
    MCommaExpParser p(descriptor, line, target);
    int commas = 0;
    // The first "=" ends the parameter name; commas before it are neither counted nor classified.
    while (!p.is(MToken::Equal) && !p.atLineEnd())
        p.advance();
    p.advance();
    for (;;) {
        if (p.parseBitExp() || p.atLineEnd())
            break;
        if (p.is(MToken::LogicalAnd) || p.is(MToken::LogicalOr) || p.is(MToken::LogicalXor)) {
            p.advance();
        } else if (p.consumeComma()) {
            // The target comma is counted as well: `x = 1, 2,` with target 9 gives ListComma and a
            // count of 2. Commas inside brackets or trigger arguments are passed by the parse
            // methods and do not count.
            ++commas;
            if (p.result != NoComma)
                break;
        }
    }
    if (count)
        *count = commas;
    return CommaKind(p.result);
}

void MCommaExpParser::advance()
{
    token = int(lexer.nextToken());
}

bool MCommaExpParser::isRelation() const
{
    return is(MToken::Equal) || is(MToken::Less) || is(MToken::LessEqual) || is(MToken::Greater)
        || is(MToken::GreaterEqual) || is(MToken::NotEqual);
}

void MCommaExpParser::skip(MToken kind)
{
    if (is(kind))
        advance();
}

bool MCommaExpParser::consumeComma()
{
    if (!is(MToken::Comma))
        return false;
    // `lexer.pos` is the column behind the current token, so the test has to come before advance()
    // moves it behind the next one.
    if (lexer.pos == target)
        result = ListComma;
    advance();
    return true;
}

bool MCommaExpParser::markedComma(CommaKind kind)
{
    if (!is(MToken::Comma))
        return false;
    // At the target the comma stays current, as the scan ends here. False covers two cases, a
    // comma that was passed and no comma at all, so callers that must tell them apart test for the
    // comma first.
    if (lexer.pos == target) {
        result = kind;
        return true;
    }
    advance();
    return false;
}

// Logical operators are handled in a loop rather than by recursion. A comma or closing bracket
// gives false and stays current, so that the method that opened the bracket decides what it means.
bool MCommaExpParser::parseLogicExp()
{
    const DepthGuard guard(depth);
    if (guard.tooDeep())
        return true;
    for (;;) {
        if (parseBitExp() || atLineEnd())
            return true;
        if (!is(MToken::LogicalAnd) && !is(MToken::LogicalOr) && !is(MToken::LogicalXor))
            return false;
        advance();
    }
}

// The chain of methods does not reproduce operator precedence: a right operand is read as a whole
// parseLogicExp(). Grouping does not matter here, since only the bracket or argument list around a
// comma decides its kind. A colon followed by "=" is passed as an assignment.
bool MCommaExpParser::parseBitExp()
{
    if (parseEqualExp())
        return true;
    if (is(MToken::Colon)) {
        advance();
        if (is(MToken::Equal)) {
            advance();
            if (parseLogicExp())
                return true;
        }
    }
    if (atLineEnd())
        return true;
    if (is(MToken::BitAnd) || is(MToken::BitOr) || is(MToken::BitXor)) {
        advance();
        return parseLogicExp();
    }
    return atLineEnd();
}

bool MCommaExpParser::parseEqualExp()
{
    if (parsePlusMinusExp())
        return true;
    if (is(MToken::Less) || is(MToken::LessEqual) || is(MToken::Greater) || is(MToken::GreaterEqual)) {
        advance();
        if (parseLogicExp())
            return true;
    }
    if (atLineEnd())
        return true;
    if (!is(MToken::Equal) && !is(MToken::NotEqual))
        return atLineEnd();
    advance();
    if (!is(MToken::OpenBracket))
        return parseLogicExp();
    // An interval: [a, b] or [a, b).
    advance();
    if (parseLogicExp())
        return true;
    if (!is(MToken::Comma))
        return atLineEnd();
    // In `x = 1 = [0,` the comma ends at column 11; with that target the result is GroupComma. Any
    // other comma is passed here and the upper bound is read next.
    if (markedComma(GroupComma))
        return true;
    if (parseLogicExp())
        return true;
    if (is(MToken::CloseParen) || is(MToken::CloseBracket))
        advance();
    return atLineEnd();
}

bool MCommaExpParser::parsePlusMinusExp()
{
    if (parseTimesOverModExp())
        return true;
    // A negative number begins the next operand.
    if ((is(MToken::Integer) && lexer.tokenInt() < 0) || (is(MToken::Float) && lexer.tokenFloat() < 0))
        return parseLogicExp();
    if (is(MToken::Plus) || is(MToken::Minus)) {
        advance();
        return parseLogicExp();
    }
    return atLineEnd();
}

bool MCommaExpParser::parseTimesOverModExp()
{
    if (parseValueExp() || atLineEnd())
        return true;
    if (is(MToken::Power)) {
        advance();
        if (parseLogicExp())
            return true;
    }
    if (is(MToken::Divide) || is(MToken::Modulo) || is(MToken::Multiply)) {
        advance();
        return parseLogicExp();
    }
    return atLineEnd();
}

bool MCommaExpParser::parseValueExp()
{
    const DepthGuard guard(depth);
    if (guard.tooDeep())
        return true;
    if (isNumber() || is(MToken::String)) {
        advance();
        return atLineEnd();
    }
    if (is(MToken::Minus)) {
        advance();
        // A second minus is left for parsePlusMinusExp(), which passes it as an operator.
        return is(MToken::Minus) ? false : parseValueExp();
    }
    if (is(MToken::Not)) {
        advance();
        return parseLogicExp();
    }
    // A comma where a value should begin stops the scan without being marked, so `x = 1,,` with
    // the target behind the second comma gives NoComma and a count of 1.
    if (is(MToken::Comma))
        return true;
    if (is(MToken::OpenParen) || is(MToken::OpenBracket)) {
        advance();
        if (parseLogicExp())
            return true;
        if (is(MToken::CloseParen)) {
            advance();
            return atLineEnd();
        }
        if (!is(MToken::Comma))
            return atLineEnd();
        if (markedComma(GroupComma) || parseLogicExp())
            return true;
        if (is(MToken::CloseParen) || is(MToken::CloseBracket))
            advance();
        return atLineEnd();
    }
    return parseWord();
}

// Also receives the tokens that no branch of parseValueExp() took, such as a stray closing
// bracket. Passing the token unconditionally keeps the loop in scan() moving; its text is fetched
// first because advance() reads the next token.
bool MCommaExpParser::parseWord()
{
    const QString word = lexer.tokenString().toLower();
    advance();
    const bool plainRedirect = word == QLatin1String("root") || word == QLatin1String("parent")
        || word == QLatin1String("partner");
    const bool argumentRedirect = word == QLatin1String("helper") || word == QLatin1String("enemy")
        || word == QLatin1String("enemynear") || word == QLatin1String("playerid") || word == QLatin1String("target");
    if (plainRedirect || argumentRedirect) {
        if (argumentRedirect && is(MToken::OpenParen)) {
            advance();
            if (parseLogicExp())
                return true;
            skip(MToken::CloseParen);
        }
        if (!is(MToken::Comma))
            return atLineEnd();
        // `x = root,` with target 9 gives RedirectComma. A comma before the target is passed and
        // the redirected expression is read like any other, so it may hold a further redirection.
        if (markedComma(RedirectComma))
            return true;
        return parseLogicExp();
    }
    if (const MTrigger* trigger = descriptor.trigger(MDescriptorIds::numberOf(descriptor.keyIntFromLowerCase(word))))
        return parseTriggerArguments(*trigger);
    return atLineEnd();
}

bool MCommaExpParser::parseTriggerArguments(const MTrigger& trigger)
{
    switch (trigger.form) {
    case MTrigger::NilExp:
    case MTrigger::ExpOpt:
        if (is(MToken::OpenParen)) {
            advance();
            if (parseLogicExp())
                return true;
            skip(MToken::CloseParen);
        }
        break;
    case MTrigger::Exp:
    case MTrigger::Exp2:
    case MTrigger::Exp3:
    case MTrigger::ExpWord: {
        skip(MToken::OpenParen);
        // Only the commas that the form provides for are ArgumentComma. A surplus one stays
        // current and is judged by the caller, at the top level as a ListComma.
        const int commas = trigger.form == MTrigger::Exp2 ? 1 : trigger.form == MTrigger::Exp3 ? 2 : 0;
        if (parseLogicExp())
            return true;
        for (int i = 0; i < commas; ++i) {
            if (markedComma(ArgumentComma) || parseLogicExp())
                return true;
        }
        skip(MToken::CloseParen);
        if (trigger.form == MTrigger::ExpWord)
            skip(MToken::Identifier);
        break;
    }
    case MTrigger::OpInt:
    case MTrigger::OpInt2:
    case MTrigger::Op2Int2:
        // OpInt takes only "=" before the first number, while the other two take any relation.
        // After the comma it is OpInt2 that takes a bare number and the others that may have a
        // relation, as in `= 3, >= 0` for OpInt.
        if (trigger.form == MTrigger::OpInt)
            skip(MToken::Equal);
        else if (isRelation())
            advance();
        if (isNumber())
            advance();
        if (is(MToken::Comma)) {
            if (markedComma(OperandComma))
                return true;
            if (trigger.form != MTrigger::OpInt2 && isRelation())
                advance();
            if (isNumber())
                advance();
        }
        break;
    case MTrigger::OpStr:
    case MTrigger::ValueEq:
    case MTrigger::HitAttr:
        if (is(MToken::Equal) || is(MToken::NotEqual))
            advance();
        if (trigger.form == MTrigger::OpStr)
            skip(MToken::String);
        else
            skip(MToken::Identifier);
        // Takes as many commas as follow, so in a HitAttr value such as `= S, NA, HA` both commas
        // are AttributeComma and neither reaches the value comma count in scan().
        while (trigger.form == MTrigger::HitAttr && is(MToken::Comma)) {
            if (markedComma(AttributeComma))
                return true;
            skip(MToken::Identifier);
        }
        break;
    case MTrigger::Keyword:
        skip(MToken::Identifier);
        break;
    case MTrigger::Const:
        skip(MToken::OpenParen);
        skip(MToken::Identifier);
        skip(MToken::CloseParen);
        break;
    default:
        break;
    }
    return atLineEnd();
}
