#pragma once

#include <QString>
#include <QTextCursor>

class MCodeDocument;
class MCodeFile;

namespace KV {
class CodeEditor;
}

// Writes a chosen completion entry where a plain word replacement is not enough: a header
// with its number and bracket, a type or block with its required parameter lines, a trigger
// with its parentheses or redirection comma, a parameter name with its " =". Each insertion
// is one undo step of the document.
class MCompletionInserter
{
public:
    explicit MCompletionInserter(MCodeDocument& document);

    // False, with nothing changed, for the modes without an insertion of their own.
    bool insert(KV::CodeEditor* editor, QTextCursor cursor, const QString& text);
    // Adds after the block at the cursor's line a " = " line for each required parameter of
    // the block or type `name` that the block does not have yet.
    void insertGroupParams(const QString& name, QTextCursor cursor);

private:
    bool insertHeader(KV::CodeEditor* editor, QTextCursor cursor, const QString& text);
    bool insertType(KV::CodeEditor* editor, QTextCursor cursor, const QString& text);
    bool insertTrigger(KV::CodeEditor* editor, QTextCursor cursor, const QString& text);
    bool insertParam(KV::CodeEditor* editor, QTextCursor cursor, const QString& text);
    // The number of the state definition the cursor's line belongs to; empty when none.
    QString stateNumber(const QTextCursor& cursor) const;
    QList<quint32> requiredParams(quint32 block) const;

    MCodeDocument& m_document;
    const MCodeFile& m_descriptor;
};
