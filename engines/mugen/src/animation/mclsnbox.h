#pragma once

#include "mugenglobal.h"

#include "kv/code/contactboxcode.h"

class MCLSNList;

// One "  Clsn1[i] = l, t, r, b" line of an animation.
class MCLSNBox : public KV::ContactBoxCode
{
public:
    MCLSNBox(const QTextBlock& block, KV::CodeNode* preceding, BoxType type, QRect rect, KV::BoxDepth depth);

    KV::BoxDepth depth() const override { return m_depth; }
    // The header the box line stands under; null when a frame or an animation comes first.
    MCLSNList* list() const;
    // The box that follows in the same list; null for the last one.
    MCLSNBox* nextBox() const;

    void setRect(const QRect& rect) override;
    // Only the built-in engine's files carry a depth; false for the others.
    bool setDepth(const KV::BoxDepth& depth) override;
    // Rewrites the line unless nothing it shows changes.
    void modify(const QRect& rect, const KV::BoxDepth& depth);
    // Takes the box out of its list, renumbering the boxes after it and rewriting the
    // header; one undo step.
    void remove(bool withChildren) override;
    // The parser's refresh: (type, rectangle, first depth, second depth).
    void valueChanged(const QVariant& value) override;
    // Rewrites the line with `index`, keeping rectangle and depth.
    void writeIndex(int index);

    QStringList propertyNames() const override;
    QVariant property(const QString& name) const override;
    void setProperty(const QString& name, const QVariant& value) override;

    // The line of a box of `kind` (1 or 2) at `index`; a depth other than (0, 0) follows
    // the corners.
    static QString text(unsigned kind, int index, const QRect& rect, const KV::BoxDepth& depth = KV::BoxDepth(0, 0));

private:
    // The depth to write: only in the built-in engine's files.
    bool carriesDepth() const;
    void write(int index, const QRect& rect, const KV::BoxDepth& depth);

    KV::BoxDepth m_depth;
};
