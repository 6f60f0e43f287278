#pragma once

#include "kv/code/codemark.h"

#include <QString>

namespace KV {
class CodeDocument;
}

namespace KVS {

class CodeMarkManager;

// A mark on a file's line, kept in a list; bound to the file's code document while it is open.
class CodeMark : public KV::CodeMark
{
public:
    CodeMark(CodeMarkManager* manager, const QString& fileName, KV::CodeDocument* document);

    // Stores the line and refreshes the list's "Line" cell.
    void updateLineNumber(int line) override;
    // The line was deleted: the list removes and deletes the mark.
    void removedFromEditor() override;

    // Unbinds the mark when the name changes; a later open of that file binds it again.
    void setFileName(const QString& fileName);
    // A bound mark moves in its document.
    void setLineNumber(int line);

    const QString& fileName() const { return m_fileName; }
    KV::CodeDocument* document() const { return m_document; }
    // Binds the mark to an open document (null: unbound), without attaching it.
    void bind(KV::CodeDocument* document) { m_document = document; }
    CodeMarkManager* manager() const { return m_manager; }

private:
    QString m_fileName;
    KV::CodeDocument* m_document;
    CodeMarkManager* m_manager;
};

} // namespace KVS
