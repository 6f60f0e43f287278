#pragma once

#include "mugenglobal.h"

#include "kv/code/codenode.h"

// A "LoopStart" or "Interpolate" line of an animation; it applies to the frame after it.
class MDefine : public KV::CodeNode
{
public:
    static const Type DefineType = Type(128);
    // 48 for "LoopStart", else the interpolated property: 50 blend, 51 scale, 52 angle,
    // 94 offset.
    enum Id : unsigned { LoopStart = 48, Blend = 50, Scale = 51, Angle = 52, Offset = 94 };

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
