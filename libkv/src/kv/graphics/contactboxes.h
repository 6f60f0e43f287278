#pragma once

#include "kv/code/contactboxcode.h"

#include <QColor>
#include <QRectF>
#include <QVector>

namespace KV {

class ContactBoxesCode;

// One contact box as the renderer keeps it: transient edits live here until they are
// written back to the node.
struct KV_EXPORT ContactItem
{
    // Null for a box being drawn.
    ContactBoxCode* box = nullptr;
    // Logical units, x, y, width, height.
    QRectF rect{0, 0, -1, -1};
    double depth[2] = {0, 0};
    bool selected = false;

    // The box node's rectangle and depth.
    static QRectF rectOf(const ContactBoxCode* box);
    QRect roundedRect() const;
    BoxDepth truncatedDepth() const;
    void takeNode();
};

// The shown contact boxes, one list per box type 1 to 8 (list = type - 1).
struct KV_EXPORT ContactBoxes
{
    static constexpr int Lists = 8;

    struct List
    {
        // Mirrored, not owned.
        ContactBoxesCode* code = nullptr;
        QVector<ContactItem> items;
        bool visible = true;
    };

    List lists[Lists];

    // Shared by every renderer: one colour a type (invalid until set) and the fill opacity.
    static QColor color[Lists];
    static float opacity;
};

} // namespace KV
