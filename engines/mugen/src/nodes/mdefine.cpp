#include "mdefine.h"

#include <QVariant>

MDefine::MDefine(const QTextBlock& block, KV::CodeNode* preceding, unsigned id)
    : KV::CodeNode(DefineType, block, preceding), m_id(id)
{
}

KV::CodeNode* MDefine::frame() const
{
    // Looked up when asked: while a file is read, the frame below is not parsed yet.
    for (KV::CodeNode* n = next(); n && n->type() != Animation && n->type() != Group; n = n->next()) {
        if (n->type() == Frame)
            return n;
        if (n->type() == DefineType && static_cast<MDefine*>(n)->id() == m_id)
            return nullptr;
    }
    return nullptr;
}

void MDefine::valueChanged(const QVariant& value)
{
    m_id = value.toUInt();
    KV::CodeNode::valueChanged(value);
}
