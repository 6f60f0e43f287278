// Token matching, version checks and the readers of vector, keyword and hit values.
#include "mcodefile.h"
#include "mcodefile_p.h"
#include "parser/mcodelexer.h"
#include "parser/mhitflags.h"
#include "parser/mparaminfo.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// The translation context must stay the one the message catalogue files these texts under, as Qt
// looks a text up by context and source string together. The parameter code uses a different
// context, so a message moved between the two loses its translation.
QString msg(const char* text)
{
    return QCoreApplication::translate("MCodeFilePrivate", text);
}

// The enumerator's number is the index, so the name table has to follow the order of MToken.
QString name(MToken token)
{
    return QString::fromLatin1(MCodeLexer::tokenName[int(token)]);
}

// Supplies the subject of the messages of checkVersioning. Types without a case of their own,
// Function among them, come out as "Trigger".
const char* kindWord(MParserSyntax::TokenType type)
{
    switch (type) {
    case MParserSyntax::Keyword:
        return "Parameter";
    case MParserSyntax::Block:
        return "Block";
    case MParserSyntax::BlockType:
        return "Controller";
    default:
        return "Trigger";
    }
}

} // namespace

// The lowest int marks a component that was not given, which leaves 0 and -1 usable as real
// values.
const int MCodeFilePrivate::InvalidInt = std::numeric_limits<int>::min();
// For float, min() is the smallest positive number, so the lowest value has to be written as minus
// max().
const float MCodeFilePrivate::InvalidFloat = -std::numeric_limits<float>::max();

void MCodeFilePrivate::next()
{
    token = lexer->nextToken();
}

QString MCodeFilePrivate::tokenText() const
{
    return lexer->tokenString();
}

// Asking uses up the line's one report, so call this only when a message will follow at once.
// Without a syntax receiver, or after an aborted expression, it refuses and leaves lineFaulted as
// it was.
bool MCodeFilePrivate::takesReport()
{
    // One message per fault: the first report of a line stands for it.
    if (!syntax || expressionAborted || lineFaulted)
        return false;
    lineFaulted = true;
    return true;
}

// Errors and warnings share the same allowance: a warning given first silences a later error on
// that line.
void MCodeFilePrivate::error(MParserSyntax::TokenType type, const QString& message, int start, int end)
{
    if (takesReport())
        syntax->error(type, message, unsigned(start), unsigned(end));
}

void MCodeFilePrivate::errorOnToken(MParserSyntax::TokenType type, const QString& message)
{
    error(type, message, lexer->tokenStart, lexer->tokenEnd);
}

void MCodeFilePrivate::warning(MParserSyntax::TokenType type, const QString& message, int start, int end)
{
    if (takesReport())
        syntax->warning(type, message, unsigned(start), unsigned(end));
}

void MCodeFilePrivate::warningOnToken(MParserSyntax::TokenType type, const QString& message)
{
    warning(type, message, lexer->tokenStart, lexer->tokenEnd);
}

// The same mismatch weighs differently by state: an error while evaluating is set, otherwise a
// warning. parseParameter clears the flag once the value has been read.
void MCodeFilePrivate::mismatchOnToken(MParserSyntax::TokenType type, const QString& message)
{
    if (evaluating)
        errorOnToken(type, message);
    else
        warningOnToken(type, message);
}

void MCodeFilePrivate::syntaxOK(MParserSyntax::TokenType type)
{
    if (syntax)
        syntax->ok(type, unsigned(lexer->tokenStart), unsigned(lexer->tokenEnd));
}

// With advance set, a wrong token is consumed as well, so the caller can go on with what follows
// it. A mismatch at the end of the line consumes nothing, which keeps the lexer from running past
// it.
bool MCodeFilePrivate::match(MToken expected, MParserSyntax::TokenType type, bool advance)
{
    if (token == expected) {
        syntaxOK(type);
        if (advance)
            next();
        return true;
    }
    if (token != MToken::EndOfLine) {
        mismatchOnToken(type, msg("Unexpected: expected %1 got %2 ('%3')")
                               .arg(name(expected), name(token), tokenText()));
        if (advance)
            next();
    } else {
        mismatchOnToken(type, msg("Unexpected token: expected %1 got %2").arg(name(expected), name(token)));
    }
    return false;
}

// The variant for lists: index is the number of components already read. An index at or past count
// returns false without a report and without moving the lexer.
bool MCodeFilePrivate::match(MToken expected, unsigned index, unsigned count,
                             MParserSyntax::TokenType type, bool advance)
{
    if (index >= count)
        return false;
    if (token == expected) {
        syntaxOK(type);
        if (advance)
            next();
        return true;
    }
    if (token != MToken::EndOfLine) {
        mismatchOnToken(type, msg("Unexpected token: expected %1 got %2 ('%3')")
                               .arg(name(expected), name(token), tokenText()));
        if (advance)
            next();
    } else {
        // At the end of the line the count says more than the token: for index 1 of 2 the text is
        // "Expected 2 arguments, got 1".
        mismatchOnToken(type, msg("Expected %1 arguments, got %2").arg(count).arg(index));
    }
    return false;
}

// Judges the current token and leaves it current; moving on is up to the caller.
void MCodeFilePrivate::matchRedirection(MExpContext context, QStringView word)
{
    if (context == BGCtrlContext)
        errorOnToken(MParserSyntax::Function,
                     msg("Trigger redirection '%1' isn't valid in this context").arg(word));
    else
        syntaxOK(MParserSyntax::Function);
}

// False means the item is newer than the project's version. A deprecated item is reported but
// still returns true. A negative start stands for the current token; otherwise the mark runs from
// start to the end of that token.
bool MCodeFilePrivate::checkVersioning(MParserSyntax::TokenType type, const MVersionedInfo& item,
                                       int start)
{
    const int first = start < 0 ? lexer->tokenStart : start;
    const QString kind = msg(kindWord(type));
    // minver is inclusive: an item with minver 0x03000000 is refused at 0x02000000 and accepted at
    // 0x03000000.
    if (version < item.minver) {
        // That engine knows no such item: it refuses an unknown trigger or controller and
        // passes over an unknown block or parameter.
        const QString message = msg("%1 invalid for the current project version").arg(kind);
        if (type == MParserSyntax::Function || type == MParserSyntax::BlockType)
            error(type, message, first, lexer->tokenEnd);
        else
            warning(type, message, first, lexer->tokenEnd);
        return false;
    }
    // Deprecation goes straight to the receiver, so it does not use up the line's single report;
    // that is also why syntax is tested here. An item counts as deprecated from the very version
    // named in it.
    if (syntax && item.deprecated <= version)
        syntax->deprecated(type, msg("%1 deprecated in %2").arg(kind, MCodeFile::versionName(item.deprecated)),
                           unsigned(first), unsigned(lexer->tokenEnd));
    return true;
}

// Appends to out, one value per component, without clearing it first. With count 2, modes Required
// and Default, and defaults {0, 0}, the text "5" gives {5, 0} and true. With both Required it
// gives {5}, a report and false, so out may be short or end in the invalid marker after a failure.
template <class T>
bool MCodeFilePrivate::parseVec(QList<QVariant>& out, const QList<QVariant>& defaults,
                                unsigned int count, const MOptionalValue* modes)
{
    const bool floats = std::is_same<T, float>::value;
    const QVariant invalid = floats ? QVariant(InvalidFloat) : QVariant(InvalidInt);
    for (unsigned i = 0; i < count; ++i) {
        // modes is indexed by component and must hold at least count entries.
        const MOptionalValue mode = modes[i];
        // An optional component written without its comma is taken but left unread.
        bool consume = true;
        // A required component cannot do without its comma, so its absence ends the list here,
        // before anything is appended for it.
        if (i > 0 && mode == MOptionalValue::Required) {
            if (!match(MToken::Comma, i, count, MParserSyntax::Foreground, true))
                return false;
        } else if (i > 0) {
            if (token == MToken::Comma)
                next();
            else
                consume = false;
        }
        // A float list takes "2" as well as "2.0", but an int list does not take "1.5": that falls
        // through to the rule for a missing number.
        if (token == MToken::Integer || (floats && token == MToken::Float)) {
            // The number has to be fetched before match, which moves the lexer to the next token.
            out.append(floats ? QVariant(lexer->tokenFloat()) : QVariant(lexer->tokenInt()));
            // Expecting the current token cannot fail; the call is there to colour the number and
            // step past it.
            if (consume)
                match(token, i, count, MParserSyntax::Number, true);
            continue;
        }
        // A Default mode with too few defaults, or Previous on the first component, ends in the
        // branch below: the invalid marker is stored without a report.
        if (mode == MOptionalValue::Default && defaults.size() > int(i)) {
            out.append(defaults[int(i)]);
        } else if (mode == MOptionalValue::Previous && i > 0) {
            out.append(out.last());
        } else {
            out.append(invalid);
            if (mode == MOptionalValue::Required) {
                // Reports the missing number.
                match(floats ? MToken::Float : MToken::Integer, i, count, MParserSyntax::Number, true);
                return false;
            }
        }
    }
    return true;
}

// The template is defined in this translation unit, and this wrapper and the float one are what
// instantiate it here.
bool MCodeFilePrivate::parseIntVec(QList<QVariant>& out, const QList<QVariant>& defaults,
                                   unsigned int count, const MOptionalValue* modes)
{
    return parseVec<int>(out, defaults, count, modes);
}

bool MCodeFilePrivate::parseFloatVec(QList<QVariant>& out, const QList<QVariant>& defaults,
                                     unsigned int count, const MOptionalValue* modes)
{
    return parseVec<float>(out, defaults, count, modes);
}

// out is written only for an accepted word with store set, so a value the caller put there
// beforehand survives a misspelling. The word is consumed in either case.
void MCodeFilePrivate::parseKeyword(const MParamInfo* param, bool store, QVariant& out)
{
    if (token != MToken::Identifier) {
        match(MToken::Identifier, MParserSyntax::KeywordValue, true);
        return;
    }
    // keywordValue colours the current token, so it must run before next().
    const uint id = keywordValue(*param, tokenText());
    if (id != InvalidKeyInt && store)
        out = QVariant(id);
    next();
}

// Tries the exact word first, ignoring case, then the initial letter, and returns InvalidKeyInt
// when neither fits. It reports the outcome itself, so callers need no message of their own.
uint MCodeFilePrivate::keywordValue(const MParamInfo& param, const QString& word)
{
    const uint id = keywordIds.value(lowered(word), InvalidKeyInt);
    // A record without a list takes every registered word.
    if (id != InvalidKeyInt && (param.list.isEmpty() || param.list.contains(id))) {
        syntaxOK(MParserSyntax::KeywordValue);
        return id;
    }
    const uint read = keywordByInitial(param, word);
    if (read != InvalidKeyInt) {
        // A shortened keyword ("Med" for Medium) is what its author meant and what the engine
        // reads; any other word of that letter is a misspelling.
        const QString keyword = intToKeyword(read);
        if (keyword.startsWith(word, Qt::CaseInsensitive))
            syntaxOK(MParserSyntax::KeywordValue);
        else
            warningOnToken(MParserSyntax::KeywordValue, msg("'%1' is read as '%2'").arg(word, keyword));
        return read;
    }
    // The engine passes over a word it does not take.
    if (id == InvalidKeyInt)
        warningOnToken(MParserSyntax::KeywordValue, msg("Unknown keyword '%1'").arg(word));
    else
        warningOnToken(MParserSyntax::KeywordValue, msg("Invalid keyword '%1'").arg(word));
    return InvalidKeyInt;
}

// The order of param.list decides between words sharing a letter, so reordering a list changes
// what an abbreviation means. Records without InitialFlag never match this way.
uint MCodeFilePrivate::keywordByInitial(const MParamInfo& param, const QString& word) const
{
    if (!(param.flags & MParamInfo::InitialFlag) || word.isEmpty())
        return InvalidKeyInt;
    // The first listed word of that letter: the others are its synonyms.
    const QChar initial = word.at(0).toLower();
    for (uint id : param.list) {
        const QString listed = intToKeyword(id);
        if (!listed.isEmpty() && listed.at(0).toLower() == initial)
            return id;
    }
    return InvalidKeyInt;
}

// letters and values run in parallel: the letter at position n carries values[n]. The text is
// upper-cased first, so letters must be in upper case. After a false result flags still holds the
// bits of the letters that were recognised.
bool MCodeFilePrivate::parseHitFlags(const char* letters, const MHitFlags* values,
                                     unsigned char count, unsigned char& flags)
{
    flags = 0;
    const int start = lexer->tokenStart;
    QString text;
    if (token == MToken::Identifier) {
        text = tokenText().toUpper();
        syntaxOK(MParserSyntax::KeywordValue);
        next();
    }
    // The signs arrive as tokens of their own and are joined to the letters, so that one loop can
    // judge the whole text.
    while (token == MToken::Plus || token == MToken::Minus) {
        text += tokenText();
        syntaxOK(MParserSyntax::KeywordValue);
        next();
    }
    // The engine skips letters it does not know, and a letter given twice changes nothing.
    bool failed = false;
    auto fail = [&](const QString& message) {
        warning(MParserSyntax::KeywordValue, message, start, lexer->tokenEnd);
        failed = true;
    };
    for (QChar c : qAsConst(text)) {
        // The ASCII test comes before the cast to char, which would otherwise fold a wider
        // character onto some listed letter.
        const char* found = c.unicode() < 128 ? strchr(letters, char(c.unicode())) : nullptr;
        // strchr also finds the terminator when given a null character, hence the separate test
        // for 0.
        if (!found || found - letters >= count || c.unicode() == 0) {
            if (!failed)
                fail(msg("Unknown hit flag '%1'").arg(c));
            continue;
        }
        const quint32 v = values[found - letters].value;
        // The clash shows at the second of the two signs. Its bit is set all the same: 32 followed
        // by 64 leaves 96 in flags and the result is false.
        if ((v == 32 && (flags & 64)) || (v == 64 && (flags & 32)))
            fail(msg("'+' and '-' are mutually exclusive"));
        flags = (unsigned char)(flags | v);
    }
    return !failed;
}

// attr needs 13 entries: attr[0] takes the mask of the first word, attr[1] to attr[12] one code
// each. "SC, NA, HP" gives 3, 17 and 36. Entries past the last code stored keep their old content,
// so the caller has to prepare the array.
void MCodeFilePrivate::parseHitAttr(unsigned char* attr)
{
    if (token == MToken::Identifier) {
        const QString text = tokenText().toUpper();
        unsigned char types = 0;
        bool failed = false;
        for (QChar c : text) {
            const unsigned char flag = c == QLatin1Char('S') ? 1 : c == QLatin1Char('C') ? 2
                                     : c == QLatin1Char('A') ? 4 : 0;
            if (flag == 0) {
                if (!failed)
                    warningOnToken(MParserSyntax::KeywordValue, msg("Unknown hit attribute '%1'").arg(c));
                failed = true;
            } else if (types & flag) {
                warningOnToken(MParserSyntax::KeywordValue, msg("Duplicate hit attribute '%1'").arg(c));
                failed = true;
            }
            types |= flag;
        }
        // A first word with an unknown or repeated letter leaves attr[0] untouched instead of
        // storing part of it.
        if (!failed) {
            syntaxOK(MParserSyntax::KeywordValue);
            attr[0] = types;
        }
        next();
    }
    int slot = 1;
    while (token == MToken::Comma) {
        next();
        if (token != MToken::Identifier) {
            // No advance here, because the step at the end of the loop is shared by every branch.
            match(MToken::Identifier, MParserSyntax::KeywordValue, false);
        } else if (syntax && tokenText().size() != 2) {
            warningOnToken(MParserSyntax::KeywordValue, msg("Invalid hit attribute '%1'").arg(tokenText()));
        } else {
            const QString text = tokenText().toUpper();
            // Missing letters become null characters, which fit neither table below and so produce
            // no code.
            const QChar first = text.size() > 0 ? text[0] : QChar();
            const QChar second = text.size() > 1 ? text[1] : QChar();
            const unsigned char kindClass = first == QLatin1Char('N') ? 1 : first == QLatin1Char('S') ? 2
                                          : first == QLatin1Char('H') ? 4 : first == QLatin1Char('A') ? 8 : 0;
            const unsigned char kind = second == QLatin1Char('A') ? 16 : second == QLatin1Char('P') ? 32
                                     : second == QLatin1Char('T') ? 64 : 0;
            // The class sits in the low four bits and the kind above them, so the sum cannot
            // carry: "AT" is 8 + 64 = 72.
            const unsigned char code = (unsigned char)(kindClass + kind);
            if (!kindClass || !kind) {
                // The search covers just the codes stored in this call, so leftovers in the array
                // do not count as repeats.
                warningOnToken(MParserSyntax::KeywordValue, msg("Unknown hit attribute '%1'").arg(tokenText()));
            } else if (std::find(attr + 1, attr + slot, code) != attr + slot) {
                warningOnToken(MParserSyntax::KeywordValue, msg("Hit attribute redeclaration"));
                // A repeated code also empties the mask of the first word: "S, NA, NA" ends with 0
                // in attr[0] and 17 in attr[1].
                attr[0] = 0;
            } else if (slot < 13) {
                // Twelve codes fill the array; a further distinct one is dropped without a
                // message.
                attr[slot++] = code;
                syntaxOK(MParserSyntax::KeywordValue);
            }
        }
        next();
    }
}
