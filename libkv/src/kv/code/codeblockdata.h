#pragma once

#include "kv/kvglobal.h"

#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextBlockUserData>
#include <QVector>

namespace KV {

class CodeBlockDataPrivate;
class CodeDocumentPrivate;
class CodeLink;
class CodeMark;
class CodeNode;

// What a code document keeps for one line: its node, syntax messages, parentheses, links,
// marks and fold state. Made on first need; destroyed with its line (which releases the
// line's node and tells its marks).
class KV_EXPORT CodeBlockData : public QTextBlockUserData
{
public:
    struct SyntaxMessage
    {
        int kind = 0; // 0 error, 1 warning, 2 deprecated
        unsigned start = 0;
        unsigned end = 0; // exclusive
        QString text;
    };
    struct Parenthesis
    {
        bool closing = false;
        QChar character;
        unsigned position = 0;
    };

    ~CodeBlockData() override;
    CodeBlockData(const CodeBlockData&) = delete;
    CodeBlockData& operator=(const CodeBlockData&) = delete;

    CodeNode* codeNode() const;
    const QVector<SyntaxMessage>& syntaxMessages() const;
    const QVector<Parenthesis>& parenthesis() const;
    const QList<CodeLink*>& links() const;
    const QList<CodeMark*>& marks() const;
    bool isFolded() const;
    void setFolded(bool folded);
    // A token other than a comment, or a message, was reported for the line.
    bool isParsed() const;
    int foldingIndent() const;

    // The line's data, made when the line is valid and has none.
    static CodeBlockData* blockData(const QTextBlock& block, CodeDocumentPrivate* owner);
    // The line's data, or null.
    static CodeBlockData* testBlockData(const QTextBlock& block);

protected:
    // The private part is made with the data, in the same allocation (`CodeLineData`).
    explicit CodeBlockData(CodeBlockDataPrivate* data);

private:
    friend class CodeDocument;
    friend class CodeDocumentLayout;
    friend class CodeDocumentPrivate;

    CodeBlockDataPrivate* const d;
};

} // namespace KV
