/*
 * Copies a box node's rectangle and depth into the renderer's editable item, and turns the item's
 * fractional values back into whole ones: the rectangle is rounded to nearest, the depth cut
 * toward zero.
 */
#include "contactboxes.h"

namespace KV {

QColor ContactBoxes::color[ContactBoxes::Lists];
float ContactBoxes::opacity = 1.0f;

QRectF ContactItem::rectOf(const ContactBoxCode* box)
{
    const QRect r = box->rect();
    return QRectF(r.left(), r.top(), r.right() - r.left() + 1, r.bottom() - r.top() + 1);
}

QRect ContactItem::roundedRect() const
{
    return QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

BoxDepth ContactItem::truncatedDepth() const
{
    return BoxDepth(int(depth[0]), int(depth[1]));
}

void ContactItem::takeNode()
{
    rect = rectOf(box);
    const BoxDepth d = box->depth();
    depth[0] = d.first;
    depth[1] = d.second;
}

} // namespace KV
