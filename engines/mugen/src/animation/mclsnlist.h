#pragma once

#include "mugenglobal.h"

#include "kv/code/codenode.h"
#include "kv/code/contactboxescode.h"

// A "Clsn2: n" line of an animation and the box lines right below it. Kinds: 1 Clsn1,
// 2 Clsn2, 5 Clsn1Default, 6 Clsn2Default.
class MCLSNList : public KV::CodeNode, public KV::ContactBoxesCode
{
public:
    static const Type ListType = Type(64);

    MCLSNList(const QTextBlock& block, KV::CodeNode* preceding, KV::ContactBoxCode::BoxType kind);

    // The frame the boxes apply to: the next frame of the animation; null when none.
    KV::FrameCode* parent() const override;
    unsigned count() const override;
    KV::ContactBoxCode* at(unsigned int row) const override;
    // Writes a box line after the last one and renumbers the list; the new box's node.
    KV::ContactBoxCode* add(const QRect& rect) override;
    void removeAt(unsigned int row) override;
    void clear() override;

private:
    // The kind written in box lines: 1 or 2.
    KV::ContactBoxCode::BoxType lineKind() const;
    void writeCount(unsigned count);
};
