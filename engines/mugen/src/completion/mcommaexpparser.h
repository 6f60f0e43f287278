#pragma once

#include "parser/mcodelexer.h"

class MCodeFile;
struct MTrigger;

// Tells completion what the comma before the cursor separates: one loose pass of the lexer
// over a value line that follows brackets, commas and trigger argument forms only. It
// checks nothing and reports nothing.
class MCommaExpParser
{
public:
    enum CommaKind {
        NoComma = 0,
        ListComma = 1,
        RedirectComma = 2,
        ArgumentComma = 3,
        GroupComma = 4,
        OperandComma = 5,
        AttributeComma = 6,
    };

    // The kind of the comma that ends at column `target` of `line` (a line with "="),
    // with the triggers of `descriptor`; `count` gets the number of value commas passed.
    // Nesting too deep to follow gives NoComma.
    static CommaKind scan(const MCodeFile& descriptor, const QString& line, int target, int* count = nullptr);

private:
    MCommaExpParser(const MCodeFile& descriptor, const QString& line, int target);

    // Each level returns true when the scan must stop.
    bool parseLogicExp();
    bool parseBitExp();
    bool parseEqualExp();
    bool parsePlusMinusExp();
    bool parseTimesOverModExp();
    bool parseValueExp();
    bool parseWord();
    bool parseTriggerArguments(const MTrigger& trigger);
    bool consumeComma();

    void advance();
    bool is(MToken kind) const { return MToken(token) == kind; }
    bool isNumber() const { return is(MToken::Integer) || is(MToken::Float); }
    bool isRelation() const;
    // Returns E: stop exactly at the end of the line.
    bool atLineEnd() const { return is(MToken::EndOfLine); }
    // At a comma: sets `kind` and answers true when it ends at the target, else passes it.
    bool markedComma(CommaKind kind);
    // Passes the token when it is `kind`.
    void skip(MToken kind);

    MCodeLexer lexer;
    int token = 0;
    int result = NoComma;
    int target;
    const MCodeFile& descriptor;
    int depth = 0;
};
