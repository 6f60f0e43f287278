#pragma once

#include "contactboxcode.h"
#include "mugenglobal.h"

// One "Clsn1[i] = ..." or "Clsn2[i] = ..." line of an animation.
class KV_EXPORT MCLSNBox : public KV::ContactBoxCode
{
public:
    MCLSNBox(const QTextBlock& block, KV::CodeNode* preceding, BoxType kind, QRect rect,
             KV::BoxDepth depth);

    KV::BoxDepth depth() const { return m_depth; }
    // Rewrites the line with the box's corners, keeping its index.
    void setRect(const QRect& rect) override;
    // The parser's refresh: (kind, rectangle, first depth, second depth).
    void valueChanged(const QVariant& value) override;

    // "Rect".
    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;

    // The line of a box of `kind` with index `index`.
    static QString text(BoxType kind, int index, const QRect& rect);

private:
    KV::BoxDepth m_depth;
};
