/*
 * Splits one line of UTF-16 text into tokens, and lets a caller take raw stretches of it where the
 * token rules do not fit. Characters come through getNextChar, which moves cur and pos together
 * and sets atEnd at the terminating zero. nextToken chooses a reader by the first character; the
 * text gathers in a fixed buffer that spills into longText, and tokenStart and tokenEnd mark its
 * place in the line. The next token overwrites all of this, so text and numeric value must be
 * taken before reading on. With a syntax object present, comments and brackets are also reported
 * to it.
 */
#include "mcodelexer.h"

namespace {

// The ASCII range is tested first, so Qt's Unicode lookup is needed only for characters above 127.
bool isDigit(ushort c)
{
    return (c >= '0' && c <= '9') || (c > 127 && QChar(c).isDigit());
}

bool isLetter(ushort c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c > 127 && QChar(c).isLetter());
}

// A semicolon starts a comment, so it ends a raw value just as a line break does.
bool endsLine(ushort c)
{
    return c == '\n' || c == '\r' || c == ';';
}

bool isBlank(ushort c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

int hexValue(ushort c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// The length is fixed by MTokenCount, so a token added to the enum without a name here leaves a
// null pointer at the end. The order has to follow the enum.
const char* const MCodeLexer::tokenName[MTokenCount] = {
    "End of Line", "Unknown", "Identifier", "Integer", "Float", "String", "+", "-", "/", "%",
    "*", "**", "&", "&&", "|", "||", "^", "^^", "=", "<", "<=", ">", ">=", "!", "!=", ",",
    "(", ")", "{", "`}", "[", "]", ":", "~", "$", "<<", ">>",
};

// cur points into the caller's string, which must outlive the lexer and stay unchanged. begin is
// copied from cur, so cur has to be declared before it in the class.
MCodeLexer::MCodeLexer(const QString& text, MParserSyntax* syntax)
    : cur(text.utf16())
    , syntax(syntax)
    , begin(cur)
{
    // A lexer is made for every line: only the end mark, not the whole buffer, is set.
    tokenText[0] = 0;
}

// A negative length means up to the end. The walk stops at the terminating zero, so a start beyond
// the text gives an empty string.
QString MCodeLexer::text(int from, int length) const
{
    const ushort* start = begin;
    for (int i = 0; i < from && *start; ++i)
        ++start;
    const ushort* end = start;
    while (*end && (length < 0 || end - start < length))
        ++end;
    return QString(reinterpret_cast<const QChar*>(start), int(end - start));
}

ushort MCodeLexer::getNextChar()
{
    const ushort c = *cur;
    // The zero is not stepped over, so further calls stay at the end and keep returning 0.
    if (c == 0) {
        atEnd = true;
        return 0;
    }
    ++cur;
    ++pos;
    return c;
}

// Undoes the last getNextChar. At the end of the text that call did not move, so stepping back
// would bring up an earlier character again.
void MCodeLexer::ungetNextChar()
{
    if (atEnd)
        return;
    --cur;
    --pos;
}

void MCodeLexer::clearToken()
{
    tokenLength = 0;
    tokenText[0] = 0;
    // tokenString and tokenView prefer longText whenever it is filled, so a leftover would hide
    // the next token.
    longText.clear();
}

// Inline, with the rare long token apart: every character of a token comes through here.
inline void MCodeLexer::append(ushort c)
{
    // The end mark is written after the count goes up, so tokenText needs room for MaxTokenText +
    // 1 units.
    if (tokenLength < MaxTokenText) {
        tokenText[tokenLength++] = c;
        tokenText[tokenLength] = 0;
        return;
    }
    appendLong(c);
}

void MCodeLexer::appendLong(ushort c)
{
    // The first surplus character moves the full buffer over; tokenLength then stays at
    // MaxTokenText.
    if (longText.isEmpty())
        longText = QString(reinterpret_cast<const QChar*>(tokenText), MaxTokenText);
    longText += QChar(c);
}

QString MCodeLexer::tokenString() const
{
    if (!longText.isEmpty())
        return longText;
    return QString(reinterpret_cast<const QChar*>(tokenText), tokenLength);
}

// The view points into the lexer's own storage and is good only until the token changes.
QStringView MCodeLexer::tokenView() const
{
    if (!longText.isEmpty())
        return longText;
    return QStringView(tokenText, tokenLength);
}

MToken MCodeLexer::single(MToken token)
{
    // pos is already past the last character, so tokenEnd is exclusive.
    tokenEnd = pos;
    return token;
}

MToken MCodeLexer::bracket(MToken token, ushort c, bool opening)
{
    if (syntax)
        syntax->parenthesis(opening, QChar(c), unsigned(tokenStart));
    return single(token);
}

MToken MCodeLexer::nextToken()
{
    clearToken();
    for (;;) {
        // Set again on each round, so that skipped blanks and comments do not become part of the
        // token.
        tokenStart = tokenEnd = pos;
        const ushort c = getNextChar();
        if (atEnd)
            return MToken::EndOfLine;
        if (isBlank(c))
            continue;
        if (isDigit(c)) {
            append(c);
            return readNumber(MToken::Integer);
        }
        if (isLetter(c)) {
            append(c);
            return readIdentifier();
        }
        if (c > 127) {
            append(c);
            return single(MToken::Unknown);
        }
        switch (c) {
        case '"':
            return readString();
        case ';':
            readComment();
            if (atEnd) {
                // The end of line is placed where the comment began, which keeps the comment
                // outside the token's range.
                tokenEnd = tokenStart;
                return MToken::EndOfLine;
            }
            continue;
        // A minus directly before a digit or a dot belongs to the number: "-5" is one Integer,
        // while "- 5" is a Minus followed by an Integer.
        case '-': {
            append(c);
            const ushort next = getNextChar();
            if (next == '.') {
                // The missing zero is supplied, so "-.5" has the text "-0.5". The text can thus be
                // longer than the range from tokenStart to tokenEnd.
                append('0');
                append('.');
                return readNumber(MToken::Float);
            }
            if (isDigit(next)) {
                append(next);
                return readNumber(MToken::Integer);
            }
            ungetNextChar();
            return single(MToken::Minus);
        }
        case '.': {
            const ushort next = getNextChar();
            // The step back comes before the test, because readNumber must read the digit itself:
            // ".5" becomes "0.5".
            ungetNextChar();
            if (isDigit(next)) {
                append('0');
                append('.');
                return readNumber(MToken::Float);
            }
            append('.');
            return single(MToken::Unknown);
        }
        case '<':
        case '>': {
            append(c);
            const ushort next = getNextChar();
            // Comparing with c covers both "<<" and ">>".
            if (next == c) {
                append(next);
                return single(c == '<' ? MToken::ShiftLeft : MToken::ShiftRight);
            }
            if (next == '=') {
                append(next);
                return single(c == '<' ? MToken::LessEqual : MToken::GreaterEqual);
            }
            ungetNextChar();
            return single(c == '<' ? MToken::Less : MToken::Greater);
        }
        case '!': {
            append(c);
            if (getNextChar() == '=') {
                append('=');
                return single(MToken::NotEqual);
            }
            ungetNextChar();
            return single(MToken::Not);
        }
        case '&':
        case '*':
        case '|':
        case '^': {
            append(c);
            const bool twice = getNextChar() == c;
            if (twice)
                append(c);
            else
                ungetNextChar();
            switch (c) {
            case '&':
                return single(twice ? MToken::LogicalAnd : MToken::BitAnd);
            case '*':
                return single(twice ? MToken::Power : MToken::Multiply);
            case '|':
                return single(twice ? MToken::LogicalOr : MToken::BitOr);
            default:
                return single(twice ? MToken::LogicalXor : MToken::BitXor);
            }
        }
        }
        // Operators of one or two characters have returned by now. The rest are appended here, so
        // even an Unknown token carries its text.
        append(c);
        switch (c) {
        case '(':
            return bracket(MToken::OpenParen, c, true);
        case ')':
            return bracket(MToken::CloseParen, c, false);
        case '[':
            return bracket(MToken::OpenBracket, c, true);
        case ']':
            return bracket(MToken::CloseBracket, c, false);
        case '{':
            return bracket(MToken::OpenBrace, c, true);
        case '}':
            return bracket(MToken::CloseBrace, c, false);
        case '+':
            return single(MToken::Plus);
        case '/':
            return single(MToken::Divide);
        case '%':
            return single(MToken::Modulo);
        case '=':
            return single(MToken::Equal);
        case ',':
            return single(MToken::Comma);
        case ':':
            return single(MToken::Colon);
        case '~':
            return single(MToken::Tilde);
        case '$':
            return single(MToken::Dollar);
        default:
            return single(MToken::Unknown);
        }
    }
}

MToken MCodeLexer::readIdentifier()
{
    for (;;) {
        const ushort c = getNextChar();
        // Dots and digits are allowed inside a word, so "stage.var" is one token. An underscore
        // may continue a word but not start one, since nextToken begins words by isLetter.
        if (atEnd || !(isLetter(c) || isDigit(c) || c == '.' || c == '_')) {
            ungetNextChar();
            return single(MToken::Identifier);
        }
        append(c);
    }
}

MToken MCodeLexer::readNumber(MToken kind)
{
    for (;;) {
        const ushort c = getNextChar();
        if (!atEnd && isDigit(c)) {
            append(c);
        } else if (!atEnd && c == '.' && kind == MToken::Integer) {
            append(c);
            kind = MToken::Float;
        } else {
            ungetNextChar();
            return single(kind);
        }
    }
}

// The token text holds neither quote, though the range covers both. Without a closing quote the
// result is EndOfLine with an empty range.
MToken MCodeLexer::readString()
{
    for (;;) {
        const ushort c = getNextChar();
        if (atEnd) {
            tokenEnd = tokenStart;
            return MToken::EndOfLine;
        }
        if (c == '"')
            return single(MToken::String);
        if (c == '\\')
            readEscape();
        else
            append(c);
    }
}

void MCodeLexer::readEscape()
{
    const ushort c = getNextChar();
    if (atEnd) {
        append('\\');
        return;
    }
    switch (c) {
    case '"':
    case '\'':
    case '?':
    case '\\':
        append(c);
        return;
    case 'a':
        append(7);
        return;
    case 'b':
        append(8);
        return;
    case 'f':
        append(12);
        return;
    case 'n':
        append(10);
        return;
    case 'r':
        append(13);
        return;
    case 't':
        append(9);
        return;
    case 'v':
        append(11);
        return;
    case 'u':
    case 'x': {
        // Up to eight hexadecimal digits name one character; without any the escape
        // stays as written.
        uint code = 0;
        int digits = 0;
        for (; digits < 8; ++digits) {
            const int value = hexValue(getNextChar());
            // The character that ended the digits belongs to the string and is given back. Digits
            // are taken greedily: "\x41G" is A and G, but "\x41B" is the single character 0x41B.
            if (atEnd || value < 0) {
                ungetNextChar();
                break;
            }
            // Eight digits of four bits fill a 32-bit uint exactly, so the shift loses nothing.
            code = code << 4 | uint(value);
        }
        if (digits == 0 || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
            append('\\');
            append(c);
            return;
        }
        // Code points above 0xFFFF need two UTF-16 units: 0x1F600 is stored as 0xD83D and 0xDE00.
        if (QChar::requiresSurrogates(code)) {
            append(QChar::highSurrogate(code));
            append(QChar::lowSurrogate(code));
        } else {
            append(ushort(code));
        }
        return;
    }
    default:
        // An unknown escape keeps its backslash, so "data\kfm" comes through unchanged.
        append('\\');
        append(c);
    }
}

// Expects tokenStart at the semicolon, as nextToken leaves it. A line break is consumed too, so
// reading resumes on the following line.
void MCodeLexer::readComment()
{
    for (;;) {
        const ushort c = getNextChar();
        if (atEnd || c == '\n')
            break;
    }
    if (syntax)
        syntax->ok(MParserSyntax::Comment, unsigned(tokenStart), unsigned(pos));
}

MToken MCodeLexer::skipLine()
{
    skipTo(endsLine);
    return nextToken();
}

// Hands out the raw rest without its leading spaces and tabs; trailing ones stay. The returned
// token is the one that follows this text.
MToken MCodeLexer::skipLine(QString& text)
{
    text = skipTo(endsLine);
    int blanks = 0;
    while (blanks < text.size() && (text[blanks] == QLatin1Char(' ') || text[blanks] == QLatin1Char('\t')))
        ++blanks;
    text.remove(0, blanks);
    return nextToken();
}

// Stops at a semicolon as well as at c. No token is read afterwards, so the caller must ask for
// the next one itself.
QString MCodeLexer::skipUntil(QChar c)
{
    const ushort stop = c.unicode();
    return skipTo([stop](ushort next) { return next == stop || next == ';'; });
}

int MCodeLexer::tokenInt() const
{
    // Most numbers are a few ASCII digits, read without making a string: up to nine
    // digits, after an optional minus, are the value that QString::toInt gives.
    const int sign = tokenLength > 0 && tokenText[0] == '-' ? 1 : 0;
    const int digits = tokenLength - sign;
    // Nine digits reach at most 999999999, which fits an int, so the loop needs no overflow check.
    // "-42" has sign 1 and two digits, builds 42 and returns -42.
    if (digits > 0 && digits <= 9) {
        int value = 0;
        int i = sign;
        for (; i < tokenLength && tokenText[i] >= '0' && tokenText[i] <= '9'; ++i)
            value = value * 10 + (tokenText[i] - '0');
        // A stop before the end means something other than ASCII digits, as in "12.5", and leaves
        // the decision to toInt.
        if (i == tokenLength)
            return sign ? -value : value;
    }
    bool ok = false;
    const int value = tokenString().toInt(&ok, 10);
    // Text that is no integer or does not fit an int gives 0, the same as a written 0, so callers
    // have to check the token kind.
    return ok ? value : 0;
}

// Works for Integer tokens too, which parseValue relies on. Text that cannot be converted gives 0.
float MCodeLexer::tokenFloat() const
{
    bool ok = false;
    const float value = tokenString().toFloat(&ok);
    return ok ? value : 0.0f;
}
