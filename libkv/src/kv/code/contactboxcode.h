#pragma once

#include "kv/code/boxdepth.h"
#include "kv/code/codenode.h"
#include "kv/models/propertyitem.h"

#include <QRect>

namespace KV {

// One contact box line of an animation frame.
class KV_EXPORT ContactBoxCode : public CodeNode, public PropertyItem
{
public:
    enum BoxType : quint32 { Attack = 1, Collision = 2 };

    ContactBoxCode(BoxType boxType, const QTextBlock& block, CodeNode* preceding, const QRect& rect);

    BoxType boxType() const { return m_boxType; }
    // Corner to corner (x1, y1, x2, y2).
    QRect rect() const { return m_rect; }
    // (0, 0) when the line carries none.
    virtual BoxDepth depth() const = 0;
    // Rewrites the box's line.
    virtual void setRect(const QRect& rect) = 0;
    // Rewrites the box's line with the depth; false when the line cannot carry it (the
    // caller then takes the box's own depth back).
    virtual bool setDepth(const BoxDepth& depth) = 0;

protected:
    void storeRect(const QRect& rect) { m_rect = rect; }

private:
    BoxType m_boxType;
    QRect m_rect;
};

} // namespace KV
