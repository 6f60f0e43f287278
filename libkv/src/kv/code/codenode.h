#pragma once

#include "kv/core/object.h"

#include <QTextBlock>
#include <QTextCursor>

class QVariant;

namespace KV {

class CodeDocument;
class ParentCode;

// A node of a code document: bound to the line it starts on, chained to the nodes of the
// other lines in line order (the chain starts at the document's root) and listed by its
// parent in the tree. Nodes come only from allocate() and end only with release().
class KV_EXPORT CodeNode : public Object
{
public:
    enum Type : quint32 { Root = 1, Group = 2, Value = 4, Animation = 8, Frame = 16, HitBox = 32 };

    // Spliced into the chain right after `preceding`; only a Root has none.
    CodeNode(Type type, const QTextBlock& block, CodeNode* preceding);

    // Runs the destructor and gives the memory back to the node pool.
    void release() override;
    // Leaves its parent and the chain.
    ~CodeNode() override;
    // Line numbers from 0. By default both are the node's own line, or, when that line is
    // gone, the line of the first following node in the chain that still has one; -1 when
    // none has.
    virtual int firstLine() const;
    virtual int lastLine() const;
    // The document that holds the node's line; null once the line is gone.
    virtual CodeDocument* document() const;
    // Removes the node's line (with `withChildren`, the lines of its children too) from
    // the text; the re-parse then releases the node.
    virtual void remove(bool withChildren);
    // Called by the parser when a re-parsed line gives this node a new value.
    virtual void valueChanged(const QVariant& value);
    // Passes a change of row `row` of `parent` up to the root, which tells the views.
    virtual void changed(const ParentCode* parent, int row, int role);

    // Memory for a node of `size` bytes from the pool: the last released block of that
    // size, or a new one.
    static void* allocate(unsigned long size);

    // False for a released node (also through a dangling pointer, as pooled
    // memory stays mapped); cannot tell a released node from a new one in the same block.
    bool isValid() const;
    // The serial of the node's pool block: new at every allocation, so a reused block never
    // repeats it; 0 for the root, which is not pooled.
    quint64 serial() const;
    // The serial of the pool block of a pooled `node`, 0 once released; it reads only the
    // pool's header, so a dangling pointer may ask it (pooled memory stays mapped).
    static quint64 serialAt(const CodeNode* node);

    Type type() const { return m_type; }
    const QTextBlock& block() const { return m_block; }
    ParentCode* parent() const { return m_parent; }
    CodeNode* previous() const { return m_previous; }
    CodeNode* next() const { return m_next; }
    // Nearest ancestor of `type`; null at the first other ancestor that shares a bit with
    // `stopMask`.
    ParentCode* parent(Type type, int stopMask) const;
    // Nearest node of `type` before (after) this one; null at the first node that shares a
    // bit with `stopMask`. A mask of 0 searches to the chain's end.
    CodeNode* previous(Type type, int stopMask) const;
    CodeNode* next(Type type, int stopMask) const;

    // The node's line number (as firstLine() by default).
    int lineNo() const;
    // The text of the node's lines (selectAll()), lines separated by '\n'.
    QString code() const;
    // The node's own line with its line break; null cursor without a document.
    QTextCursor select() const;
    // From the start of firstLine() to the end of lastLine() with its line break.
    QTextCursor selectAll() const;
    // Replaces the node's line by `text` (one line), keeping the line's comment and, with
    // the option "preserve_code_formatting", its spacing; one undoable code change.
    void change(const QString& text);

private:
    friend class ParentCode;
    friend class CodeDocumentPrivate;

    // The line of the first node from here on whose line exists; -1 when none.
    int validLineFrom() const;

    QTextBlock m_block;
    ParentCode* m_parent = nullptr;
    CodeNode* m_previous = nullptr;
    CodeNode* m_next = nullptr;
    Type m_type;
};

} // namespace KV
