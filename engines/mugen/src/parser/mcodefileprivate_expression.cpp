// The expression and trigger parser: checks an expression token by token against the
// descriptor's triggers; it builds no tree.
#include "mcodefile_p.h"
#include "parser/mcodelexer.h"
#include "parser/mdocslink.h"
#include "parser/mdescriptorids.h"

#include <QCoreApplication>

namespace {

using namespace MDescriptorIds;

QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFilePrivate", text);
}

bool isComparison(MToken token)
{
    return token == MToken::Equal || token == MToken::NotEqual || token == MToken::Less
           || token == MToken::LessEqual || token == MToken::Greater || token == MToken::GreaterEqual;
}

bool isEquality(MToken token)
{
    return token == MToken::Equal || token == MToken::NotEqual;
}

// Counts one level of nesting for as long as it lives.
struct DepthGuard
{
    // The increment works through the reference on the parser's own counter, and the destructor
    // takes it back on every way out of parseLogicExp, early returns included.
    explicit DepthGuard(int& depth)
        : depth(++depth)
    {
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

} // namespace

bool MCodeFilePrivate::tooDeep()
{
    if (depth <= MaxExpressionDepth)
        return false;
    // Using up the rest of the line leaves the callers, as they unwind, with an end-of-line token
    // that no operator test matches, so they parse nothing more. The flag keeps a later refusal in
    // the same expression from being reported again.
    if (!expressionAborted) {
        int end = lexer->tokenEnd;
        while (token != MToken::EndOfLine) {
            end = lexer->tokenEnd;
            next();
        }
        const int start = lexer->tokenStart;
        expressionAborted = false;
        error(MParserSyntax::Foreground, msg("Expression nested too deeply"), start, end);
        expressionAborted = true;
    }
    return true;
}

// The operator methods form a chain down to parseValueExp. Each reads its left operand through the
// one below and, except after a logical operator, hands the right operand back to this method,
// which takes the remaining tail. Precedence is therefore not modelled: only the sequence of
// tokens is checked.
void MCodeFilePrivate::parseLogicExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    // Depth is zero only for the outermost call, so a flag left by one expression does not silence
    // the next one on the same line.
    if (depth == 0)
        expressionAborted = false;
    DepthGuard guard(depth);
    if (tooDeep())
        return;
    // Shift operators count only when the top byte of the version is 4, as in 0x04000000.
    // Otherwise the token stays unread and the caller meets it.
    const bool shifts = version >> 24 == 4;
    parseBitExp(mode, nil, context);
    for (;;) {
        if (shifts && (token == MToken::ShiftLeft || token == MToken::ShiftRight)) {
            next();
            parseLogicExp(mode, nil, context);
        }
        if (token != MToken::LogicalAnd && token != MToken::LogicalOr && token != MToken::LogicalXor)
            return;
        next();
        // The operand after a logical operator is read one level lower and the loop goes on, so "a
        // && b && c" stays at depth 1, while "1 + 2 + 3" reaches depth 3 through recursion.
        parseBitExp(mode, nil, context);
    }
}

void MCodeFilePrivate::parseBitExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    parseEqualExp(mode, nil, context);
    if (token == MToken::Colon) {
        next();
        match(MToken::Equal, MParserSyntax::Foreground, true);
        parseLogicExp(mode, nil, context);
    }
    if (token == MToken::BitAnd || token == MToken::BitOr || token == MToken::BitXor) {
        next();
        parseLogicExp(mode, nil, context);
    }
}

void MCodeFilePrivate::parseCloseInterval()
{
    if (token == MToken::CloseBracket || token == MToken::CloseParen) {
        syntaxOK(MParserSyntax::Foreground);
        next();
    } else {
        match(MToken::CloseBracket, MParserSyntax::Foreground, true);
    }
}

void MCodeFilePrivate::parseEqualExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    parsePlusMinusExp(mode, nil, context);
    if (token == MToken::Less || token == MToken::LessEqual || token == MToken::Greater
        || token == MToken::GreaterEqual) {
        next();
        parseLogicExp(mode, nil, context);
    }
    if (!isEquality(token))
        return;
    next();
    // An interval opening with "[" is read here. One opening with "(", as in "= (1, 5]", goes
    // through parseLogicExp, where the parenthesis case of parseValueExp accepts the comma.
    if (token != MToken::OpenBracket) {
        parseLogicExp(mode, nil, context);
        return;
    }
    next();
    parseLogicExp(mode, nil, context);
    match(MToken::Comma, MParserSyntax::Foreground, true);
    parseLogicExp(mode, nil, context);
    parseCloseInterval();
}

void MCodeFilePrivate::parsePlusMinusExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    parseTimesOverModExp(mode, nil, context);
    // The number is left unread here, and parseLogicExp takes it as its first value. A following
    // number without the minus sign, as in "time 1", is not taken and ends the expression.
    if ((token == MToken::Integer || token == MToken::Float) && lexer->tokenText[0] == '-') {
        // time-1 arrives as a value followed by the number -1.
        parseLogicExp(mode, nil, context);
    } else if (token == MToken::Plus || token == MToken::Minus) {
        next();
        parseLogicExp(mode, nil, context);
    }
}

void MCodeFilePrivate::parseTimesOverModExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    parseValueExp(mode, nil, context);
    if (token == MToken::Power) {
        next();
        parseLogicExp(mode, nil, context);
    }
    if (token == MToken::Divide || token == MToken::Modulo || token == MToken::Multiply) {
        next();
        parseLogicExp(mode, nil, context);
    }
}

void MCodeFilePrivate::parseValueExp(const MOptionalValue& mode, bool nil, MExpContext context)
{
    switch (token) {
    case MToken::Integer:
    case MToken::Float: {
        const bool minusOne = token == MToken::Integer && lexer->tokenInt() == -1;
        syntaxOK(MParserSyntax::Number);
        next();
        // The parameter permits it and the member records it: a line whose last token is the
        // integer -1 sets this->nil, while "-1 + 2" does not, since a plus sign follows. The
        // member is set here but not cleared.
        if (!this->nil && minusOne && token == MToken::EndOfLine && nil)
            this->nil = true;
        return;
    }
    case MToken::String:
        syntaxOK(MParserSyntax::String);
        next();
        return;
    case MToken::Minus:
        syntaxOK(MParserSyntax::Number);
        next();
        // A second minus sign is left for parsePlusMinusExp, which takes it as a binary operator
        // and goes on in parseLogicExp. Runs of signs thereby count against the depth limit.
        if (token != MToken::Minus)
            parseValueExp(mode, nil, context);
        return;
    case MToken::Not:
        next();
        parseLogicExp(mode, nil, context);
        return;
    case MToken::OpenParen:
        next();
        parseLogicExp(mode, nil, context);
        // A comma turns the parenthesis into the start of an interval, so either closing bracket
        // may end it. Without a comma only ")" will do.
        if (token == MToken::Comma) {
            next();
            parseLogicExp(mode, nil, context);
            parseCloseInterval();
        } else {
            match(MToken::CloseParen, MParserSyntax::Foreground, true);
        }
        return;
    default:
        break;
    }

    // Read in place: the word is used up before the next token is read.
    const QStringView word = lexer->tokenView();
    const uint m = numberOf(keywordToInt(lowered(word)));
    switch (m) {
    case Word::Root:
    case Word::Parent:
    case Word::Partner:
        matchRedirection(context, word);
        next();
        match(MToken::Comma, MParserSyntax::Foreground, true);
        break;
    case Word::Helper:
    case Word::Enemy:
    case Word::EnemyNear:
    case Word::Target:
    case Word::PlayerId:
        if (m == Word::PlayerId)
            syntaxOK(MParserSyntax::Function);
        else
            matchRedirection(context, word);
        next();
        // The parentheses are optional for all five words, but the comma after them is not:
        // "helper(33), time" and "helper, time" both pass.
        if (token == MToken::OpenParen) {
            next();
            parseLogicExp(mode, nil, context);
            match(MToken::CloseParen, MParserSyntax::Foreground, true);
        }
        match(MToken::Comma, MParserSyntax::Foreground, true);
        break;
    default:
        parseTriggerExp(mode, nil, context, 0, word, triggerNumber(word));
        return;
    }
    // The view is taken anew because the redirection and its comma have moved the lexer on. The
    // name goes straight to the trigger lookup and not back through the switch, so one value takes
    // one redirection.
    const QStringView name = lexer->tokenView();
    parseTriggerExp(mode, nil, context, m, name, triggerNumber(name));
}

uint MCodeFilePrivate::triggerNumber(QStringView name)
{
    const QString& word = lowered(name);
    uint id = keywordToInt(word);
    // A projectile ID after the trigger name (ProjHit1234) may exceed a keyword index.
    if (id == InvalidKeyInt) {
        quint64 index = 0;
        id = patternKeyword(word, index);
    }
    return numberOf(id);
}

void MCodeFilePrivate::parseTriggerExp(const MOptionalValue& mode, bool nil, MExpContext context,
                                       unsigned int redirection, QStringView name,
                                       unsigned int trigger)
{
    const MTrigger* record = triggers.value(trigger);
    if (record) {
        // A trigger the version does not know gets the version's message only.
        if (version >> 24 == 5 || checkVersioning(MParserSyntax::Function, *record, -1)) {
            // Each context has one bit. In context 2 a mask of 4 gives 4 >> 2 & 1 = 1 and passes,
            // while a mask of 3 gives 0. After a redirection the context is not compared, and a
            // nonzero mask is enough.
            const bool valid = redirection ? record->contexts != 0 : (record->contexts >> context & 1);
            if (valid) {
                if (syntax)
                    syntax->link(new MDocsLink(unsigned(lexer->tokenStart), unsigned(lexer->tokenEnd), "trigger",
                                               MDocsLink::getID(name.toString()), version));
                syntaxOK(MParserSyntax::Function);
            } else
                errorOnToken(MParserSyntax::Function, msg("Trigger '%1' isn't valid in this context").arg(name));
        }
        // The name is used up even when it is refused, and its arguments are still read below, so
        // they are not left over as further errors.
        next();
    } else if (token == MToken::Identifier) {
        errorOnToken(MParserSyntax::Function, msg("Unknown trigger '%1'").arg(name));
        next();
    } else if (mode == MOptionalValue::Required) {
        match(MToken::Identifier, MParserSyntax::Function, true);
    }
    if (record)
        parseTriggerArgs(*record, trigger, mode, nil, context);
}

void MCodeFilePrivate::matchNumber()
{
    match(token == MToken::Float ? MToken::Float : MToken::Integer, MParserSyntax::Number, true);
}

void MCodeFilePrivate::parseOperatorNumber(bool required)
{
    if (isComparison(token)) {
        syntaxOK(MParserSyntax::Foreground);
        next();
    } else if (required) {
        match(MToken::Equal, MParserSyntax::Foreground, true);
    }
    matchNumber();
}

void MCodeFilePrivate::parseTriggerWord(const MTrigger& trigger)
{
    const uint id = keywordIds.value(lowered(lexer->tokenView()), InvalidKeyInt);
    if (id == InvalidKeyInt || token != MToken::Identifier) {
        match(MToken::Identifier, MParserSyntax::Foreground, true);
        return;
    }
    if (trigger.list.contains(id))
        syntaxOK(MParserSyntax::KeywordValue);
    else
        errorOnToken(MParserSyntax::KeywordValue, msg("Unknown value"));
    next();
}

void MCodeFilePrivate::parseTriggerArgs(const MTrigger& trigger, unsigned int number,
                                        const MOptionalValue& mode, bool nil, MExpContext context)
{
    auto open = [&] { match(MToken::OpenParen, MParserSyntax::Foreground, true); };
    auto close = [&] { match(MToken::CloseParen, MParserSyntax::Foreground, true); };
    auto comma = [&] { match(MToken::Comma, MParserSyntax::Foreground, true); };
    auto expression = [&] { parseLogicExp(mode, nil, context); };
    auto equality = [&] {
        if (isEquality(token)) {
            syntaxOK(MParserSyntax::Foreground);
            next();
        } else {
            match(MToken::Equal, MParserSyntax::Foreground, true);
        }
    };

    switch (trigger.form) {
    case MTrigger::NilExp:
        if (token == MToken::OpenParen) {
            next();
            expression();
            close();
        }
        return;
    case MTrigger::ExpOpt:
        if (token == MToken::OpenParen) {
            open();
            expression();
            close();
        }
        return;
    case MTrigger::Exp:
    case MTrigger::Exp2:
    case MTrigger::Exp3:
        open();
        expression();
        // The number of extra arguments is the distance of the form from Exp, so Exp, Exp2 and
        // Exp3 must stay consecutive. Exp3 runs the loop twice and reads three expressions.
        for (uint i = MTrigger::Exp; i < trigger.form; ++i) {
            comma();
            expression();
        }
        close();
        return;
    case MTrigger::OpInt:
        match(MToken::Equal, MParserSyntax::Foreground, true);
        matchNumber();
        if (token == MToken::Comma) {
            comma();
            // No operator before the second number means "=".
            parseOperatorNumber(false);
        }
        return;
    case MTrigger::OpInt2:
        parseOperatorNumber(true);
        comma();
        matchNumber();
        return;
    case MTrigger::Op2Int2:
        parseOperatorNumber(true);
        if (token == MToken::Comma) {
            comma();
            parseOperatorNumber(false);
        }
        return;
    case MTrigger::OpStr:
        equality();
        match(MToken::String, MParserSyntax::String, true);
        return;
    case MTrigger::ValueEq:
        equality();
        parseTriggerWord(trigger);
        return;
    case MTrigger::Keyword:
        parseTriggerWord(trigger);
        return;
    case MTrigger::ExpWord:
        open();
        expression();
        close();
        parseTriggerWord(trigger);
        return;
    case MTrigger::Const:
    case MTrigger::ConstExp: {
        open();
        // A leading word is taken as the name of a constant even in ConstExp. An expression there
        // has to begin with another token, such as a number or a parenthesis.
        if (token == MToken::Identifier)
            parseTriggerConst(number);
        else if (trigger.form == MTrigger::Const)
            match(MToken::Identifier, MParserSyntax::KeywordValue, true);
        else
            expression();
        close();
        return;
    }
    case MTrigger::HitAttr: {
        equality();
        // The array only gives parseHitAttr a place to write. The trigger is checked, not stored,
        // so the content is dropped.
        unsigned char attr[13] = {};
        parseHitAttr(attr);
        return;
    }
    default:
        return;
    }
}

void MCodeFilePrivate::parseTriggerConst(unsigned int trigger)
{
    // Without a sink the name is not looked up, yet the token is still used up so that the closing
    // parenthesis comes next. Constants are kept per trigger, so a name is looked up only among
    // those of its own trigger.
    if (syntax) {
        const uint id = keywordIds.value(lowered(lexer->tokenView()), InvalidKeyInt);
        if (consts.value(trigger).contains(id))
            syntaxOK(MParserSyntax::KeywordValue);
        else
            errorOnToken(MParserSyntax::KeywordValue, msg("Unknown constant '%1'").arg(tokenText()));
    }
    next();
}

// Reads one element of a command, prefixes first and then keys joined by "+", and stops at the
// comma or the end of the line without using it up. A true return includes an element that was
// only warned about.
bool MCodeFilePrivate::matchCmdKey()
{
    // Case carries meaning: "B" is a direction and "b" a button, so the comparison is exact and
    // the word must not be lowered.
    static const char* const directions[] = {"U", "D", "B", "F", "UB", "UF", "DB", "DF"};
    static const char* const buttons[] = {"a", "b", "c", "x", "y", "z", "s"};
    auto isOneOf = [](const QString& word, const char* const* list, int count) {
        for (int i = 0; i < count; ++i)
            if (word == QLatin1String(list[i]))
                return true;
        return false;
    };

    const int start = lexer->tokenStart;
    int lastEnd = lexer->tokenEnd;
    auto advance = [&] {
        lastEnd = lexer->tokenEnd;
        next();
    };
    bool release = false, hold = false, directionOnly = false, noOther = false;
    bool haveKey = false, joined = false, buttonAfterDollar = false;
    for (;;) {
        bool* prefix = token == MToken::Tilde ? &release
                     : token == MToken::Divide ? &hold
                     : token == MToken::Dollar ? &directionOnly
                     : token == MToken::Greater ? &noOther : nullptr;
        // Each prefix counts once and only before the first key. A repeated or late one falls
        // through to the key test and ends the loop.
        if (prefix && !haveKey && !joined && !*prefix) {
            *prefix = true;
            const bool tilde = token == MToken::Tilde;
            advance();
            if (tilde && token == MToken::Integer)
                advance();
            continue;
        }
        const QString word = tokenText();
        const bool button = isOneOf(word, buttons, 7);
        if (token == MToken::Identifier && (isOneOf(word, directions, 8) || button)) {
            buttonAfterDollar = buttonAfterDollar || (button && directionOnly);
            haveKey = true;
            advance();
            // The flag remembers a plus sign still waiting for its key. In "a+," the loop ends
            // with it set, so the element is refused.
            joined = token == MToken::Plus;
            if (!joined)
                break;
            advance();
            continue;
        }
        break;
    }
    if (haveKey && !joined && (token == MToken::Comma || token == MToken::EndOfLine)) {
        // The engine reads a button after "$" as the button alone.
        if (buttonAfterDollar)
            warning(MParserSyntax::KeywordValue, msg("Unknown command key"), start, lastEnd);
        else if (syntax)
            syntax->ok(MParserSyntax::KeywordValue, unsigned(start), unsigned(lexer->tokenEnd));
        return true;
    }
    // Skipping to the next comma lets the caller go on with the following element. For an empty
    // element nothing is skipped, and the range is the token it started on.
    while (token != MToken::Comma && token != MToken::EndOfLine)
        advance();
    error(MParserSyntax::KeywordValue, msg("Unknown command key"), start, lastEnd);
    return false;
}
