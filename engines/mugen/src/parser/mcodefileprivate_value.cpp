// The value of a parameter line, read by the record's value type.
#include "mcodefile_p.h"
#include "parser/mcodelexer.h"
#include "parser/mdescriptorids.h"
#include "parser/mhitattr.h"
#include "parser/mhitflags.h"
#include "parser/mintfloat3.h"
#include "parser/mparaminfo.h"

#include <QCoreApplication>
#include <QDate>

namespace {

using namespace MDescriptorIds;

QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFile", text);
}

// With MaxFlag set, everything above the low byte of flags is the limit, so flags of 0x300 plus a
// low-byte MaxFlag give 3. Without it the limit is 255. parsePrefix reads the same upper bits as
// letters when CharFlag is set, so one parameter cannot use both meanings.
unsigned maxCount(const MParamInfo& param)
{
    return (param.flags & MParamInfo::MaxFlag) ? param.flags >> 8 : 255;
}

} // namespace

// Reads "(index)" and merges it into key with OR, so the index bits of key must be zero on entry.
// The result is false only for a number that is present but too large; a missing number is left to
// match and still returns true. ParenBit is set in each case.
bool MCodeFilePrivate::parseIndex(uint& key)
{
    match(MToken::OpenParen, MParserSyntax::Foreground, true);
    key |= ParenBit;
    bool fits = true;
    if (token == MToken::Integer) {
        bool ok = false;
        const uint index = tokenText().toUInt(&ok);
        // A larger index would run into the flag bits of the key.
        fits = ok && index <= MaxIndex;
        if (fits) {
            key |= index << IndexShift;
            match(MToken::Integer, MParserSyntax::Number, true);
        } else {
            warningOnToken(MParserSyntax::Number, msg("Index out of range '%1'").arg(tokenText()));
            // The rejected number still has to be passed over, or the match for the closing
            // parenthesis would meet it.
            next();
        }
    } else {
        match(MToken::Integer, MParserSyntax::Number, true);
    }
    match(MToken::CloseParen, MParserSyntax::Foreground, true);
    return fits;
}

// Handles "=" together with an optional one-letter prefix. With 's' among the three letters packed
// into flags, "= S200" drops the S and leaves 200 as the current token, while "= sysvar(1)" keeps
// the whole word.
void MCodeFilePrivate::parsePrefix(const MParamInfo& param)
{
    if (token != MToken::Equal) {
        match(MToken::Equal, MParserSyntax::Foreground, false);
        return;
    }
    syntaxOK(MParserSyntax::Foreground);
    // The token after "=" is read again from the raw characters.
    ushort c;
    // Only spaces are skipped. The loop also ends at the end of the text, where getNextChar
    // returns 0.
    do {
        c = lexer->getNextChar();
    } while (c == ' ');
    const ushort lower = QChar(c).toLower().unicode();
    // A letter that starts a word ("sysvar", "fvar") is the value, not a prefix.
    const ushort after = lexer->atEnd ? 0 : *lexer->cur;
    const bool startsWord = QChar(after).isLetter() || after == '_';
    // The packed letters must be lower case, since only the typed one is folded. An unused zero
    // byte would equal the 0 returned at the end of the text, which is why atEnd is tested first.
    const bool prefix = !lexer->atEnd && !startsWord && lower < 256
                        && (lower == (param.flags >> 8 & 0xFF) || lower == (param.flags >> 16 & 0xFF)
                            || lower == (param.flags >> 24 & 0xFF));
    if (prefix) {
        // The letter has just been read, so it occupies the one position before pos.
        if (syntax)
            syntax->ok(MParserSyntax::KeywordValue, unsigned(lexer->pos - 1), unsigned(lexer->pos));
    } else {
        // Without this step back, next() would lose the first character of the value.
        lexer->ungetNextChar();
    }
    next();
}

// Appends numbers to out until there is no further comma, a token does not fit or the limit is
// reached. What was read before a failure stays in out, and parseValue stores it.
void MCodeFilePrivate::parseNumberList(const MParamInfo& param, bool floats, int valueStart,
                                       QList<QVariant>& out)
{
    const unsigned max = maxCount(param);
    for (;;) {
        // A float list also takes integers, so the expected kind follows the token that is there.
        const MToken kind = floats && token == MToken::Float ? MToken::Float : MToken::Integer;
        // The value has to be taken before match, which moves on to the following token.
        const QVariant value = floats ? QVariant(lexer->tokenFloat()) : QVariant(lexer->tokenInt());
        // With a limit of 3, "1,2,3,4" stops at the 4, which stays the current token. Something
        // other than a number in that place goes on to match instead.
        if (unsigned(out.size()) >= max && token == kind) {
            // The engine passes over the numbers beyond its room.
            warning(MParserSyntax::Keyword, msg("Maximum of '%1' reached").arg(max), valueStart,
                    lexer->tokenEnd);
            return;
        }
        if (!match(kind, MParserSyntax::Number, true))
            return;
        out.append(value);
        if (token != MToken::Comma)
            return;
        next();
    }
}

// Unlike parseNumberList, this reads on past the limit and warns for each surplus word: with a
// limit of 2, "a,b,c,d" warns at c and at d. Words that keywordValue does not know are left out
// and do not count towards the limit.
void MCodeFilePrivate::parseKeywordList(const MParamInfo& param, QList<QVariant>& out)
{
    const unsigned max = maxCount(param);
    while (token == MToken::Identifier) {
        if (unsigned(out.size()) >= max) {
            warningOnToken(MParserSyntax::KeywordValue, msg("Maximum of '%1' reached").arg(max));
        } else {
            const uint id = keywordValue(param, tokenText());
            if (id != InvalidKeyInt)
                out.append(QVariant(id));
        }
        next();
        if (token != MToken::Comma)
            return;
        next();
    }
}

// Tells whether another part follows. A missing comma before an optional part is simply false;
// before a required part match is called anyway, so that the mismatch is handled there.
bool MCodeFilePrivate::commaFor(const MParamInfo& param, unsigned index, unsigned count)
{
    if (token != MToken::Comma && param.optional[index] != MOptionalValue::Required)
        return false;
    return match(MToken::Comma, index, count, MParserSyntax::Foreground, true);
}

void MCodeFilePrivate::parseExpressions(const MParamInfo& param, int count, MExpContext context)
{
    const bool nilAllowed = param.flags & MParamInfo::NilFlag;
    parseLogicExp(param.optional[0], nilAllowed, context);
    // A nil value stands for the whole list, so no further parts are read after it.
    for (int i = 1; i < count && !nil; ++i) {
        // An absent optional part does not end the loop, because a later part may still be
        // required and must then ask for its comma.
        if (token != MToken::Comma && param.optional[i] != MOptionalValue::Required)
            continue;
        if (!match(MToken::Comma, unsigned(i), unsigned(count), MParserSyntax::Foreground, true))
            return;
        parseLogicExp(param.optional[i], nilAllowed, context);
    }
}

// Reads the index, the "=" and the value in that order, starting from the token after the
// parameter name. The result speaks only of the index: a value that could not be read shows only
// in value being left as it was.
bool MCodeFilePrivate::parseValue(const MParamInfo& param, const QList<QVariant>& defaults,
                                  int fileType, bool canParseCode, bool charactersBlock, uint& key,
                                  QVariant& value)
{
    bool indexFits = true;
    if (param.flags & MParamInfo::IndexedFlag)
        indexFits = parseIndex(key);
    // parsePrefix consumes the "=" itself, so the two branches must not both run.
    if (param.flags & MParamInfo::CharFlag)
        parsePrefix(param);
    else if (!charactersBlock)
        match(MToken::Equal, MParserSyntax::Foreground, true);
    evaluating = param.evaluated();
    const int valueStart = lexer->pos;
    // The expression loops below stop on nil, so a setting left from an earlier parameter would
    // cut this one short.
    nil = false;
    const MExpContext context =
        (fileType == 0 || fileType == 9 || fileType == 10) ? StateContext : BGCtrlContext;
    const bool nilAllowed = param.flags & MParamInfo::NilFlag;
    // Tokens are consumed whether or not code can be parsed here; only the write to value depends
    // on it.
    auto store = [&](const QVariant& read) {
        if (canParseCode)
            value = read;
    };

    switch (param.type) {
    case ValueType::String:
        if (token == MToken::String)
            store(tokenText());
        match(MToken::String, MParserSyntax::String, true);
        break;
    case ValueType::UString:
        if (token == MToken::String) {
            store(tokenText());
            match(MToken::String, MParserSyntax::String, true);
        } else {
            // The first token is already read, so the raw text has to start at its beginning and
            // not at the lexer's present position.
            const int start = lexer->tokenStart;
            token = lexer->skipLine();
            const int end = lexer->tokenStart;
            if (syntax)
                syntax->ok(MParserSyntax::String, unsigned(start), unsigned(end));
            // text(start) runs to the end of the buffer, so the comment is cut off here: "Kung Fu
            // ; note" gives "Kung Fu".
            store(lexer->text(start).section(QLatin1Char(';'), 0, 0).trimmed());
        }
        break;
    case ValueType::File: {
        // The lexer would split a path into tokens, so the text of the first one is joined to the
        // raw rest: "data" and "\kfm.sff" become "data/kfm.sff".
        const QString path = tokenText() + lexer->skipUntil(QLatin1Char(';'));
        store(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).trimmed());
        // skipUntil reads no token, so the current one is still the start of the path until this
        // call.
        next();
        break;
    }
    case ValueType::Date: {
        int parts[3] = {0, 0, 0};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            parts[i] = lexer->tokenInt();
            ok = match(MToken::Integer, MParserSyntax::Number, true);
            // The separator between two parts is passed over without a check of what it is.
            if (ok && i < 2)
                next();
        }
        if (ok)
            store(QDate(parts[2], parts[0], parts[1]));
        break;
    }
    case ValueType::Bool:
        break;
    case ValueType::Int:
        // As in the number lists, the value is taken before match moves on. When no integer is
        // there, the first default is used if the parameter allows it.
        if (token == MToken::Integer && canParseCode)
            value = lexer->tokenInt();
        else if (param.optional[0] == MOptionalValue::Default && !defaults.isEmpty())
            store(defaults.first());
        match(MToken::Integer, MParserSyntax::Number, true);
        break;
    case ValueType::Float:
        if ((token == MToken::Integer || token == MToken::Float) && canParseCode)
            value = lexer->tokenFloat();
        else if (param.optional[0] == MOptionalValue::Default && !defaults.isEmpty())
            store(defaults.first());
        // An integer is a valid float here, so it is matched as its own kind.
        match(token == MToken::Integer ? MToken::Integer : MToken::Float, MParserSyntax::Number, true);
        break;
    case ValueType::Float2:
    case ValueType::Float3:
    case ValueType::Float4:
    case ValueType::Int2:
    case ValueType::Int3:
    case ValueType::Int4: {
        // Both lines rely on the enum order: the float types come before the integer ones, and
        // each family runs without gaps, so Float3 lies two after Float and gives a count of 3.
        const bool floats = param.type <= ValueType::Float4;
        const unsigned count = floats ? param.type - ValueType::Float + 1u : param.type - ValueType::Int + 1u;
        QList<QVariant> list;
        const bool ok = floats ? parseFloatVec(list, defaults, count, param.optional)
                               : parseIntVec(list, defaults, count, param.optional);
        // An incomplete vector is not stored, so value keeps what it had.
        if (ok && unsigned(list.size()) == count)
            store(list);
        break;
    }
    case ValueType::FloatVec:
    case ValueType::IntVec: {
        QList<QVariant> list;
        parseNumberList(param, param.type == ValueType::FloatVec, valueStart, list);
        store(list);
        break;
    }
    case ValueType::Keyword:
        parseKeyword(&param, canParseCode, value);
        break;
    case ValueType::KeywordVec: {
        QList<QVariant> list;
        parseKeywordList(param, list);
        // An empty keyword list leaves value alone, whereas the number lists above are stored even
        // when empty.
        if (!list.isEmpty())
            store(list);
        break;
    }
    case ValueType::ExpB: case ValueType::Exp2B: case ValueType::Exp3B: case ValueType::Exp4B:
    case ValueType::ExpI: case ValueType::Exp2I: case ValueType::Exp3I: case ValueType::Exp4I:
    case ValueType::Exp: case ValueType::Exp2: case ValueType::Exp3: case ValueType::Exp4:
        // The formula needs each family of expression types to take five consecutive enum values:
        // Exp3B lies two after ExpB, and 2 % 5 + 1 gives 3 parts. Expressions are walked only for
        // syntax marking, and the stored value is a plain 0.
        if (syntax)
            parseExpressions(param, (param.type - ValueType::ExpB) % 5 + 1, context);
        store(0);
        break;
    case ValueType::ExpVecB:
    case ValueType::ExpVecI:
    case ValueType::ExpVec:
        if (syntax) {
            while (token != MToken::EndOfLine) {
                parseLogicExp(param.optional[0], nilAllowed, context);
                if (nil || token != MToken::Comma)
                    break;
                next();
                // A comma at the end of the line is accepted and asks for no further expression.
                if (token == MToken::EndOfLine)
                    break;
            }
        }
        store(0);
        break;
    case ValueType::ExpKeyword:
    case ValueType::Exp2Keyword: {
        // The count includes the keyword, which comes last, so its index is count - 1.
        const unsigned count = param.type == ValueType::ExpKeyword ? 2 : 3;
        parseLogicExp(param.optional[0], nilAllowed, context);
        if (nil)
            break;
        if (count == 3 && commaFor(param, 1, 3))
            parseLogicExp(param.optional[1], nilAllowed, context);
        if (commaFor(param, count - 1, count))
            parseKeyword(&param, canParseCode, value);
        break;
    }
    case ValueType::IFloat3: {
        MIntFloat3 read;
        bool valid = true;
        if (token == MToken::Integer || param.optional[0] == MOptionalValue::Required) {
            read.i = lexer->tokenInt();
            valid = match(MToken::Integer, MParserSyntax::Number, true);
        } else if (param.optional[0] == MOptionalValue::Default && !defaults.isEmpty()) {
            read.i = defaults.first().toInt();
        }
        if (token == MToken::Comma || param.optional[1] == MOptionalValue::Required)
            valid = match(MToken::Comma, MParserSyntax::Foreground, true) && valid;
        QList<QVariant> floats;
        // Defaults and optional marks both have the integer at index 0, so both are shifted by one
        // to line up with the three floats.
        if (parseFloatVec(floats, defaults.mid(1), 3, param.optional + 1) && floats.size() == 3) {
            for (int i = 0; i < 3; ++i)
                read.f[i] = floats[i].toFloat();
            if (valid)
                store(QVariant::fromValue(read));
        }
        break;
    }
    case ValueType::HitAttr: {
        MHitAttr attr;
        parseHitAttr(attr.bytes);
        // A zero first byte counts as no attribute, and value is left as it was.
        if (attr.bytes[0])
            store(QVariant::fromValue(attr));
        break;
    }
    case ValueType::HitFlags:
    case ValueType::GuardFlags: {
        unsigned char flags = 0;
        const bool ok = param.type == ValueType::HitFlags
            ? parseHitFlags(MHitFlags::hitLetters, MHitFlags::hitValues, 8, flags)
            : parseHitFlags(MHitFlags::guardLetters, MHitFlags::guardValues, 4, flags);
        if (ok)
            store(int(flags));
        break;
    }
    case ValueType::KeySeq: {
        // The start must be noted before matchCmdKey moves on, because the sequence is stored as
        // raw text and not as single keys.
        const int start = lexer->tokenStart;
        matchCmdKey();
        while (token == MToken::Comma) {
            next();
            matchCmdKey();
        }
        store(lexer->text(start, lexer->tokenEnd - start));
        break;
    }
    case ValueType::Version:
        value = readVersion();
        break;
    case ValueType::LocalCoord: {
        const QVariant point = readLocalCoord();
        if (point.isValid())
            value = point;
        break;
    }
    case ValueType::CharEntry:
        checkCharacter();
        break;
    default:
        break;
    }
    return indexFits;
}
