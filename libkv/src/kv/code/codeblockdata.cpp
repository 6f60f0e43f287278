#include "codeblockdata.h"

#include "kv/code/codedocument_p.h"

#include <memory>
#include <new>
#include <vector>

namespace KV {
namespace {

// Every line has its data, made and freed with the line: taken from chunks of many and
// handed out again once freed, the lines of a long text cost a few allocations, not one
// each, and lie side by side as the lines do. Chunks stay until unload.
class LinePool
{
public:
    void* take()
    {
        if (!m_free)
            grow();
        Slot* slot = m_free;
        m_free = slot->next;
        return slot;
    }

    void give(void* data)
    {
        auto* slot = static_cast<Slot*>(data);
        slot->next = m_free;
        m_free = slot;
    }

private:
    union Slot {
        Slot* next;
        alignas(CodeLineData) unsigned char data[sizeof(CodeLineData)];
    };
    static constexpr int ChunkSize = 256;

    void grow()
    {
        m_chunks.emplace_back(new Slot[ChunkSize]);
        // Handed out in the order they lie in.
        for (int i = ChunkSize - 1; i >= 0; --i)
            give(&m_chunks.back()[i]);
    }

    std::vector<std::unique_ptr<Slot[]>> m_chunks;
    Slot* m_free = nullptr;
};

LinePool s_linePool;

} // namespace

CodeBlockData::CodeBlockData(CodeBlockDataPrivate* data) : d(data)
{
}

CodeBlockData::~CodeBlockData() = default;

CodeLineData::CodeLineData(CodeDocumentPrivate* owner, const QTextBlock& block) : CodeBlockData(&m_line)
{
    m_line.owner = owner;
    m_line.block = block;
}

CodeLineData::~CodeLineData()
{
    m_line.owner->destroyBlockData(&m_line);
}

void* CodeLineData::operator new(std::size_t size)
{
    Q_ASSERT(size == sizeof(CodeLineData));
    Q_UNUSED(size);
    return s_linePool.take();
}

void CodeLineData::operator delete(void* data)
{
    s_linePool.give(data);
}

CodeNode* CodeBlockData::codeNode() const
{
    return d->node;
}

const QVector<CodeBlockData::SyntaxMessage>& CodeBlockData::syntaxMessages() const
{
    return d->messages;
}

const QVector<CodeBlockData::Parenthesis>& CodeBlockData::parenthesis() const
{
    return d->parentheses;
}

const QList<CodeLink*>& CodeBlockData::links() const
{
    return d->links;
}

const QList<CodeMark*>& CodeBlockData::marks() const
{
    return d->marks;
}

bool CodeBlockData::isFolded() const
{
    return d->folded;
}

void CodeBlockData::setFolded(bool folded)
{
    d->folded = folded;
}

bool CodeBlockData::isParsed() const
{
    return d->parsed;
}

int CodeBlockData::foldingIndent() const
{
    return d->foldingIndent;
}

CodeBlockData* CodeBlockData::blockData(const QTextBlock& block, CodeDocumentPrivate* owner)
{
    if (!block.isValid())
        return nullptr;
    if (CodeBlockData* data = testBlockData(block))
        return data;
    auto* data = new CodeLineData(owner, block);
    const_cast<QTextBlock&>(block).setUserData(data);
    return data;
}

CodeBlockData* CodeBlockData::testBlockData(const QTextBlock& block)
{
    return block.isValid() ? static_cast<CodeBlockData*>(block.userData()) : nullptr;
}

} // namespace KV
