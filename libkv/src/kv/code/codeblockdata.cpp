#include "codeblockdata.h"

#include "kv/code/codedocument_p.h"

namespace KV {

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
