#pragma once

#include "kv/kvglobal.h"

#include <QChar>
#include <QString>

namespace KV {

class CodeLink;

// The sink a line parser reports to: highlight tokens, syntax messages, parentheses and
// links of the line being parsed. Columns are positions in the line; `end` is exclusive.
class KV_EXPORT CodeParserSyntax
{
public:
    // Selects the highlight format; values are shared with the colour-set keys "foreground",
    // "comment", "number", "string", "keyword", "block", "block_type", "function", "const",
    // "keyword_value".
    enum TokenType : quint32 {
        Foreground = 0,
        Comment = 1,
        Number = 2,
        String = 3,
        Keyword = 4,
        Block = 5,
        BlockType = 6,
        Function = 7,
        Const = 8,
        KeywordValue = 9,
    };
    static const int TokenTypeCount = 10;

    virtual void ok(TokenType type, unsigned start, unsigned end) = 0;
    virtual void error(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void warning(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void deprecated(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void parenthesis(bool opening, QChar character, unsigned column) = 0;
    // The line takes ownership of `link`.
    virtual void link(CodeLink* link) = 0;
    virtual ~CodeParserSyntax();
};

} // namespace KV
