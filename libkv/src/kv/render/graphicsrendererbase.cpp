/*
 * Gives the hosting widget keyboard focus on a left press; off screen there is no widget and
 * nothing happens.
 */
#include "graphicsrendererbase.h"

#include <QWidget>

namespace KV {

void GraphicsRendererBase::mousePressed(QPoint, Qt::MouseButton button, Qt::KeyboardModifiers)
{
    if (button != Qt::LeftButton)
        return;
    if (QWidget* target = widget())
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace KV
