#pragma once

#include "mugenglobal.h"

#include "kv/code/codenode.h"

// A "LoopStart" or "Interpolate" line of an animation; it applies to the frame after it.
class MDefine : public KV::CodeNode
{
public:
    static const Type DefineType = Type(128);

    // `id` is the number of "LoopStart" or of the property an "Interpolate" line names
    // (MDescriptorIds::Word: Blend, Scale, Angle, Offset).
    MDefine(const QTextBlock& block, KV::CodeNode* preceding, unsigned id);

    unsigned id() const { return m_id; }
    // The frame the line applies to: the first frame after it in its animation; null when
    // none follows or a define of the same id comes first.
    KV::CodeNode* frame() const;
    // The parser's refresh: the id.
    void valueChanged(const QVariant& value) override;

private:
    unsigned m_id;
};
