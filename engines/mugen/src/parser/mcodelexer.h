#pragma once

#include "mugenglobal.h"

#include "parser/mparsersyntax.h"
#include "parser/mtoken.h"

#include <QString>
#include <QStringView>

// Cuts one line of the definition-file language into tokens, reading the text in place.
// The text must stay alive and unchanged while the lexer reads it.
class MCodeLexer
{
public:
    static const int MaxTokenText = 512;
    static const char* const tokenName[MTokenCount];

    MCodeLexer(const QString& text, MParserSyntax* syntax);

    ushort getNextChar();
    void ungetNextChar();

    MToken nextToken();
    MToken skipLine();
    // Also gives the characters skipped, without the blanks in front.
    MToken skipLine(QString& text);
    QString skipUntil(QChar c);

    int tokenInt() const;
    float tokenFloat() const;
    // The whole text of the current token, also past the buffer's 512 characters.
    QString tokenString() const;
    // The same characters, read where they lie: valid until the next token.
    QStringView tokenView() const;

    // Characters of the text from column `from`, at most `length` of them (all with -1).
    QString text(int from, int length = -1) const;

    const ushort* cur;
    bool atEnd = false;
    int pos = 0;
    int tokenStart = 0;
    int tokenEnd = 0;
    // Ends in a 0 after the token's last character; nothing past that is set.
    ushort tokenText[MaxTokenText + 1];
    MParserSyntax* syntax;

private:
    void clearToken();
    void append(ushort c);
    // Past the buffer: the characters go on in `longText`.
    void appendLong(ushort c);
    MToken single(MToken token);
    MToken bracket(MToken token, ushort c, bool opening);
    MToken readIdentifier();
    MToken readNumber(MToken kind);
    MToken readString();
    void readEscape();
    void readComment();
    // Reads up to the end of the text or to a character `stops` accepts, which stays
    // unread; gives the characters read.
    template <class Stop>
    QString skipTo(Stop stops)
    {
        const ushort* start = cur;
        for (;;) {
            const ushort c = getNextChar();
            if (atEnd)
                break;
            if (stops(c)) {
                ungetNextChar();
                break;
            }
        }
        return QString(reinterpret_cast<const QChar*>(start), int(cur - start));
    }

    const ushort* begin;
    int tokenLength = 0;
    // Characters of a token longer than the buffer, from its first one.
    QString longText;
};
