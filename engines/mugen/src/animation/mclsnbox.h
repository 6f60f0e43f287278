#pragma once

#include "mugenglobal.h"

#include "kv/code/contactboxcode.h"

// One "Clsn1[i] = ..." or "Clsn2[i] = ..." line of an animation.
class MCLSNBox : public KV::ContactBoxCode
{
public:
    MCLSNBox(const QTextBlock& block, KV::CodeNode* preceding, BoxType kind, QRect rect,
             KV::BoxDepth depth);

    KV::BoxDepth depth() const override { return m_depth; }
    // Rewrites the line with the box's corners, keeping its index and depth.
    void setRect(const QRect& rect) override;
    // Only the built-in engine's files carry a depth.
    bool setDepth(const KV::BoxDepth& depth) override;
    // The parser's refresh: (kind, rectangle, first depth, second depth).
    void valueChanged(const QVariant& value) override;

    // "Rect".
    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;

    // The line of a box of `kind` with index `index`; a depth other than (0, 0) is
    // written after the corners.
    static QString text(BoxType kind, int index, const QRect& rect,
                        const KV::BoxDepth& depth = KV::BoxDepth(0, 0));

private:
    void write(const QRect& rect, const KV::BoxDepth& depth);

    KV::BoxDepth m_depth;
};
