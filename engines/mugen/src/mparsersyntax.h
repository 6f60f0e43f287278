#pragma once

#include <QChar>
#include <QString>

namespace KV {
class CodeLink;
}

// The report sink of the line being parsed, shaped like the code document's syntax sink
// that takes its place once the document classes are in the core.
class MParserSyntax
{
public:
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

    virtual void ok(TokenType type, unsigned start, unsigned end) = 0;
    virtual void error(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void warning(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void deprecated(TokenType type, const QString& message, unsigned start, unsigned end) = 0;
    virtual void parenthesis(bool opening, QChar character, unsigned column) = 0;
    virtual void link(KV::CodeLink* link) = 0;
    virtual ~MParserSyntax() = default;
};
