/*
 * Gives nodes their memory, chains them in line order and maps them to text. allocate() hands out
 * a pooled block, the constructor splices the node in, and release() runs the destructor, which
 * unhooks it from parent and chain, before the block goes back. Line queries fall forward along
 * the chain when a node's own line is gone, while edits go to the document's text if there is one.
 * The pool is shared by all documents and takes no lock, so node creation and release must not run
 * in parallel.
 */
#include "codenode.h"

#include "kv/code/codedocument.h"
#include "kv/code/linerewrite.h"
#include "kv/code/parentcode.h"

#include <QVariant>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <new>
#include <vector>

namespace KV {
namespace {

// The pool every node comes from: released blocks are kept per size and handed out again,
// last released first; they go back to the system only at unload. Each block starts with
// a header of two words, its size and the serial of its allocation (0 while free); the node
// lives right behind it.
class Allocator
{
public:
    ~Allocator()
    {
        for (auto& entry : m_free) {
            for (void* block : entry.second)
                std::free(block);
        }
    }

    void* allocate(std::uint64_t size)
    {
        // Lists are kept by exact size with header: a node of 104 bytes uses key 120, and classes
        // of equal size share blocks.
        const std::uint64_t key = size + headerSize;
        std::vector<void*>& list = m_free[key];
        void* block;
        if (!list.empty()) {
            block = list.back();
            list.pop_back();
        } else {
            block = std::malloc(key);
            if (!block)
                throw std::bad_alloc();
            *static_cast<std::uint64_t*>(block) = key;
        }
        // Counting up first makes the first serial 1, which leaves 0 free to mark released blocks.
        // The size word is not rewritten on reuse, as it survives in the block.
        static_cast<std::uint64_t*>(block)[1] = ++m_serial;
        return static_cast<std::uint64_t*>(block) + 2;
    }

    void free(void* node)
    {
        // The block's own size word picks its list, so the caller need not know the node's class.
        // The pointer must be one that allocate() returned.
        std::uint64_t* block = static_cast<std::uint64_t*>(node) - 2;
        block[1] = 0;
        m_free[*block].push_back(block);
    }

    static std::uint64_t serial(const void* node) { return static_cast<const std::uint64_t*>(node)[-1]; }

    bool isFree(const void* node) const
    {
        const std::uint64_t* block = static_cast<const std::uint64_t*>(node) - 2;
        const auto it = m_free.find(*block);
        if (it == m_free.end())
            return false;
        // Compares addresses one by one, so the cost grows with the number of free blocks of this
        // size.
        for (const void* b : it->second) {
            if (b == block)
                return true;
        }
        return false;
    }

private:
    static constexpr std::uint64_t headerSize = 2 * sizeof(std::uint64_t);

    std::map<std::uint64_t, std::vector<void*>> m_free;
    std::uint64_t m_serial = 0;
};

Allocator s_allocator;

} // namespace

CodeNode::CodeNode(Type type, const QTextBlock& block, CodeNode* preceding)
    : m_block(block), m_type(type)
{
    if (!preceding)
        return;
    // Inserting B after A in the chain A, C gives A, B, C. The parent is not set here.
    m_previous = preceding;
    m_next = preceding->m_next;
    preceding->m_next = this;
    if (m_next)
        m_next->m_previous = this;
}

CodeNode::~CodeNode()
{
    // The derived part is already destroyed at this point, so virtual calls on this node reach
    // CodeNode's versions.
    if (m_parent)
        m_parent->removeChild(this);
    // Only links that still point here are joined: a node the re-parse replaced is already
    // out of the chain.
    if (m_previous && m_previous->m_next == this)
        m_previous->m_next = m_next;
    if (m_next && m_next->m_previous == this)
        m_next->m_previous = m_previous;
    m_parent = nullptr;
    m_previous = nullptr;
    m_next = nullptr;
}

void* CodeNode::allocate(unsigned long size)
{
    return s_allocator.allocate(size);
}

void CodeNode::release()
{
    // The root belongs to its document and is not pooled.
    if (m_type == Root)
        return;
    // The pool header sits in front of the CodeNode part, so it must start the object.
    Q_ASSERT(dynamic_cast<void*>(this) == static_cast<void*>(this));
    // The destructor is called by hand because the memory belongs to the pool; afterwards the
    // pointer serves merely as an address.
    this->~CodeNode();
    s_allocator.free(this);
}

bool CodeNode::isValid() const
{
    if (m_type == Root)
        return true;
    return !s_allocator.isFree(this);
}

quint64 CodeNode::serial() const
{
    return m_type == Root ? 0 : Allocator::serial(this);
}

quint64 CodeNode::serialAt(const CodeNode* node)
{
    return Allocator::serial(node);
}

int CodeNode::validLineFrom() const
{
    for (const CodeNode* n = this; n; n = n->m_next) {
        if (n->m_block.isValid())
            return n->m_block.blockNumber();
    }
    return -1;
}

int CodeNode::firstLine() const
{
    return validLineFrom();
}

int CodeNode::lastLine() const
{
    return validLineFrom();
}

int CodeNode::lineNo() const
{
    return validLineFrom();
}

CodeDocument* CodeNode::document() const
{
    return m_block.isValid() ? qobject_cast<CodeDocument*>(const_cast<QTextDocument*>(m_block.document())) : nullptr;
}

ParentCode* CodeNode::parent(Type type, int stopMask) const
{
    for (ParentCode* p = m_parent; p; p = p->m_parent) {
        // The type is tested before the mask, so a wanted type that is also in the mask is still
        // found. The searches along the chain do the same.
        if (p->m_type == type)
            return p;
        if (p->m_type & quint32(stopMask))
            return nullptr;
    }
    return nullptr;
}

CodeNode* CodeNode::previous(Type type, int stopMask) const
{
    for (CodeNode* n = m_previous; n; n = n->m_previous) {
        if (n->m_type == type)
            return n;
        if (n->m_type & quint32(stopMask))
            return nullptr;
    }
    return nullptr;
}

CodeNode* CodeNode::next(Type type, int stopMask) const
{
    for (CodeNode* n = m_next; n; n = n->m_next) {
        if (n->m_type == type)
            return n;
        if (n->m_type & quint32(stopMask))
            return nullptr;
    }
    return nullptr;
}

QString CodeNode::code() const
{
    // Qt marks line breaks in selected text with the paragraph separator. The result ends in a
    // line break unless the selection reaches the document's end.
    return selectAll().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

QTextCursor CodeNode::select() const
{
    CodeDocument* doc = document();
    if (!doc)
        return QTextCursor();
    QTextCursor cursor(doc);
    cursor.setPosition(m_block.position());
    // A block's length counts its separator, which the last block has no cursor position behind.
    // For the text "ab" the length is 3 and characterCount() is 3, so the end is held at 2.
    cursor.setPosition(qMin(m_block.position() + m_block.length(), doc->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    return cursor;
}

QTextCursor CodeNode::selectAll() const
{
    CodeDocument* doc = document();
    if (!doc)
        return QTextCursor();
    const QTextBlock first = doc->findBlockByNumber(firstLine());
    const QTextBlock last = doc->findBlockByNumber(lastLine());
    const int end = doc->characterCount() - 1;
    QTextCursor cursor(doc);
    // A missing first line falls back to the node's own block, a missing last line to the
    // document's end.
    cursor.setPosition(first.isValid() ? first.position() : m_block.position());
    cursor.setPosition(last.isValid() ? qMin(last.position() + last.length(), end) : end,
                       QTextCursor::KeepAnchor);
    return cursor;
}

void CodeNode::remove(bool withChildren)
{
    const QTextCursor selection = withChildren ? selectAll() : select();
    if (CodeDocument* doc = selection.document() ? document() : nullptr) {
        doc->insertOnCursor(QString(), selection);
        return;
    }
    if (withChildren) {
        if (auto* self = dynamic_cast<ParentCode*>(this)) {
            // Without text to edit, each child must leave the list when removed, which its
            // destructor does; that moves the next child to row 0 and lets the loop end.
            while (self->childCount() > 0)
                self->childAt(0)->remove(true);
        }
    }
    // The node no longer exists after this, so callers must not touch it.
    release();
}

void CodeNode::valueChanged(const QVariant&)
{
    if (!m_parent)
        return;
    // The value itself is not kept here. The parent hears of the child first, then the row change
    // starts its way up.
    m_parent->childChanged(this);
    changed(m_parent, m_parent->childIndex(this), 0);
}

void CodeNode::changed(const ParentCode* parent, int row, int role)
{
    // Each ancestor repeats the call with the same arguments; a node without a parent ends it
    // unless it overrides this, as the document root does.
    if (m_parent)
        m_parent->changed(parent, row, role);
}

void CodeNode::change(const QString& text)
{
    // A node whose line is gone is left as it is, without any report.
    if (CodeDocument* doc = document())
        rewriteLine(*doc, m_block, text);
}

} // namespace KV
